// CTeElement: the options word, the 'teel' record and registration.
#include "elements/kinds/TextEditElement.h"

#include "core/application/canvas/CanvasRecord.h"
#include "elements/kinds/ColorElementRecord.h"
#include "elements/kinds/KindFactory.h"

namespace {

// The 'teel' record is 28 bytes. The only word listed for the storage procedure to turn is the
// options word at offset 24.
const unsigned long kTeelRecordSize = 28;
const unsigned short kTeelWords[] = {24};
const CCanvasRecordForm kTeelForm = {kTeelRecordSize, "teel", kTeelWords, 1};

}  // namespace

// Every storage message for 'teel' blocks goes to the shared canvas record storage, described by
// the 'teel' form.
bool TeElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixCanvasRecordStorage_(kTeelForm, block, message, argument);
}

// Options start at 0, so a new element has no option bits until a record or a setter gives them.
CTeElement::CTeElement(const CElemCreate& create) : CTxElement(create), options(0) {}

CTeElement::~CTeElement() {
  // The element is hidden with update while its parts still report valid, so its area is drawn
  // again before the text element's own teardown runs.
  if (IsValid()) Hide(1);
}

long CTeElement::FindByPathName(const char* path, CTeElement*& found) { return FindKindByPathName(this, path, found); }

long CTeElement::SetupFromRes(CResourceEnv& env, long id, const char* name) {
  long status = CTxElement::SetupFromRes(env, id, name);
  if (status) return status;
  CKindRecord record(env, id, name);
  status = record.Load(kCTeElementResType, TeElementStorageP, kTeelRecordSize);
  // A load failure returns its status. A missing record returns that same status and leaves the
  // options as they were.
  if (status || record.Missing()) return status;
  options = record.Flags(24);
  CElHider redraw(this, 1);
  return 0;
}

QELV_KIND_REGISTRATION(CTeElement, kCTeElementResType)
