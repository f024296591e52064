/*
 * Implements CFoStyle, which pairs a shared outline font with the settings used to measure and
 * draw text. Copies and assignments share the font pointer and each take a user of it through
 * CorvixSharedAddUser_, while destruction and font replacement give that user back through
 * GiveBackFont. A font comes either from the caller's pointer or from a shared lookup by identity
 * or name. SetupFromRes subscribes to a style record with FontStyleStorageP as its storage
 * procedure, copies the fields out, releases the record and only then looks up the font. Bounds
 * and Draw hand the text and the style itself to the font.
 */
#include "core/imaging/FontStyle.h"

#include <cstring>

#include "core/imaging/OutlineFont.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/resources/SharedRes.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"

const char kCFoStyleResType[] = "fost";

namespace {

const char kFostKind[4] = {'f', 'o', 's', 't'};
const char kFostVersion[4] = {'0', '1', '0', '0'};

}  // namespace

// --- construction ---

CFoStyle::CFoStyle() : CFoStyle(C22Matrix(12.0f, 0.0f, 0.0f, 12.0f), CImVector(0xFF000000ul), 0, 0) {}

// Every field is set without a font, so the destructor and GiveBackFont have nothing to give back
// until a SetFont call succeeds.
CFoStyle::CFoStyle(const C22Matrix& transform, const CImVector& colour, unsigned char alpha, unsigned char)
    : font(nullptr),
      transform(transform),
      colour(colour),
      justification(0.0f, 0.0f),
      spacing(0.0f),
      leading(1.0f),
      wrapWidth(0),
      alpha(alpha),
      outline(0),
      ignoreDescender(0) {}

CFoStyle::CFoStyle(const C22Matrix& transform, const CImVector& colour, const C2Vector& justification, float spacing,
                   float leading, unsigned char outline, unsigned char alpha, unsigned char)
    : font(nullptr),
      transform(transform),
      colour(colour),
      justification(justification),
      spacing(spacing),
      leading(leading),
      wrapWidth(0),
      alpha(alpha),
      outline(outline),
      ignoreDescender(0) {}

CFoStyle::CFoStyle(const CFoStyle& other)
    : CBaseObject(other),
      font(other.font),
      transform(other.transform),
      colour(other.colour),
      justification(other.justification),
      spacing(other.spacing),
      leading(other.leading),
      wrapWidth(other.wrapWidth),
      alpha(other.alpha),
      outline(other.outline),
      ignoreDescender(other.ignoreDescender) {
  // The copy holds the same pointer as the original, and both destructors give a user back, so the
  // copy needs a user of its own.
  TakeUser();
}

CFoStyle& CFoStyle::operator=(const CFoStyle& other) {
  if (this == &other) return *this;
  // With the same font on both sides, the user this style already holds still covers it, so
  // ownership only changes when the pointers differ.
  if (font != other.font) {
    GiveBackFont();
    font = other.font;
    TakeUser();
  }
  transform = other.transform;
  colour = other.colour;
  justification = other.justification;
  spacing = other.spacing;
  leading = other.leading;
  wrapWidth = other.wrapWidth;
  alpha = other.alpha;
  outline = other.outline;
  ignoreDescender = other.ignoreDescender;
  return *this;
}

CFoStyle::~CFoStyle() { GiveBackFont(); }

// A style without a font counts as valid, so only a font that is present can make it invalid.
unsigned char CFoStyle::IsValid() const { return !font || font->ValidFont(); }

// --- fonts ---

// A font of a resource environment's shared table gives back one user; a font of any other
// system is only forgotten.
void CFoStyle::GiveBackFont() {
  if (!font) return;
  CSubscriber* subscriber = font;
  ReleaseSharedSubscriber_(subscriber);
  font = nullptr;
}

void CFoStyle::TakeUser() {
  if (font) CorvixSharedAddUser_(font);
}

long CFoStyle::SetFont(COutlineFont* newFont, unsigned char releaseOld) {
  // Passing the font already held changes nothing, and the caller's user is not taken over.
  if (newFont == font) return kErrNone;
  // Without releaseOld the old font's user is not given back by this style.
  if (font && releaseOld) GiveBackFont();
  font = newFont;
  return kErrNone;
}

long CFoStyle::SetFont(CResourceEnv& env, long identity, unsigned char releaseOld) {
  return SetSharedFont(env, CFoResRef(identity, 1), releaseOld);
}

long CFoStyle::SetFont(CResourceEnv& env, char* const name, unsigned char releaseOld) {
  return SetSharedFont(env, CFoResRef(name, 1), releaseOld);
}

long CFoStyle::SetSharedFont(CResourceEnv& env, const CFoResRef& reference, unsigned char releaseOld) {
  CFoParms parms(1, reference, CSmRef(), COutlineFont::StorageP, CSpoolSys::SSCFProc, CSpoolSys::kDefaultPriority);
  COutlineFont* found = nullptr;
  long status = GetSharedOutlineFont_(found, CSuCreation(&env, 0, 0), parms);
  // The lookup status is also kept in err_, on failure as well as on success.
  err_ = status;
  if (status) return status;
  if (found == font) {
    // The lookup took one more user of the font the style already holds one of.
    CSubscriber* extra = found;
    // Example: a style holding font F looks F up again and the table now counts two users for it.
    // One is given back so the style still owns exactly one.
    ReleaseSharedSubscriber_(extra);
    return kErrNone;
  }
  if (font && releaseOld) GiveBackFont();
  font = found;
  return kErrNone;
}

// --- drawing ---

CiRect CFoStyle::Bounds(char* const text, const C2Vector& position) const {
  // With no font the bounds are an empty rectangle at the origin.
  if (!font) return CiRect(0, 0, 0, 0);
  return font->Bounds(text, position, *this);
}

long CFoStyle::Draw(char* const text, const C2Vector& position, CImage* image) const {
  if (!font) return kErrNone;
  // A false answer from the font is reported as kErrOutOfMemory.
  return font->Draw(text, position, image, *this) ? kErrNone : kErrOutOfMemory;
}

// --- records ---

bool CFoStyle::FontStyleStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  // Only the read-post, write-pre and write-post messages are checked and swapped here, and every
  // other message goes to the default procedure.
  if (message != CSpoolMem::kSmReadPost && message != CSpoolMem::kSmWritePre && message != CSpoolMem::kSmWritePost)
    return CSpoolMem::StorageP(block, message, argument);
  if (block->Size() != kRecordSize) {
    block->SetSmResult(kErrInvalidFormat);
    return false;
  }
  char* record = block->Get();
  // Swaps the font identity, then the 11 words from offset 60 to the end: 60 + 11 × 4 = 104, which
  // is kRecordSize. The name bytes at 28 are left as they are.
  CorvixFlip32_(record + 24);
  CorvixFlip32_(record + 60, 11);
  // Kind and version lie in bytes 0 to 7, which no swap touches, so they are compared as raw text.
  if (std::memcmp(record, kFostKind, 4) || std::memcmp(record + 4, kFostVersion, 4)) {
    block->SetSmResult(kErrInvalidFormat);
    return false;
  }
  block->SetSmResult(kErrNone);
  return true;
}

long CFoStyle::SetupFromRes(CResourceEnv& env, long identity, char* const name) {
  // If the subscriber cannot be made, the error is taken from the environment's resource result.
  CSubscriber* record = new CSubscriber(CSuCreation(&env, 0, 0));
  if (!record || !record->IsValid()) {
    delete record;
    return CorvixError_(env.ResResult());
  }
  // A given name takes precedence over the identity.
  CResRef reference = name ? CResRef(kCFoStyleResType, name, 0) : CResRef(kCFoStyleResType, identity, 0);
  CSuParms parms(1, reference, CSmRef(), FontStyleStorageP, CSpoolSys::SSCFProc, CSpoolSys::kDefaultPriority);
  long status = kErrNone;
  if (!record->Subscribe(parms)) {
    status = CorvixError_(env.ResResult());
  } else if (!record->CSpoolMem::Hold()) {
    status = CorvixError_(record->SmResult());
  } else if (record->Size() != kRecordSize) {
    // An empty entry is read without the storage procedure and its size check.
    record->CSpoolMem::Release(0, 0);
    // A record of the wrong size is released first, and the style keeps its fields and font.
    status = kErrInvalidFormat;
  } else {
    const char* r = record->Get();
    transform = C22Matrix(CorvixGet_<float>(r + 60), CorvixGet_<float>(r + 64), CorvixGet_<float>(r + 68),
                          CorvixGet_<float>(r + 72));
    colour = CImVector(CorvixGet_<unsigned long>(r + 76));
    justification = C2Vector(CorvixGet_<float>(r + 80), CorvixGet_<float>(r + 84));
    spacing = CorvixGet_<float>(r + 88);
    leading = CorvixGet_<float>(r + 92);
    wrapWidth = CorvixGet_<unsigned long>(r + 96);
    const unsigned long flags = CorvixGet_<unsigned long>(r + 100);
    // The record's flags become 0 or 1 regardless of which bit carries them.
    alpha = (flags & kFlagAlpha) ? 1 : 0;
    outline = (flags & kFlagOutline) ? 1 : 0;
    ignoreDescender = (flags & kFlagIgnoreDescender) ? 1 : 0;
    // The font name of the record is bounded by its field, terminated or not.
    char fontName[CResRef::kNameSize] = {};
    // Copies one byte less than the buffer, so the zeroed last byte always ends the name.
    std::memcpy(fontName, r + 28, CResRef::kNameSize - 1);
    const long fontIdentity = CorvixGet_<long>(r + 24);
    // Every field has been copied out, so the record can be released before SetFont, which needs
    // none of its data.
    record->CSpoolMem::Release(0, 0);
    // Without kFlagHasFont the style keeps whatever font it already held.
    if (flags & kFlagHasFont) {
      if (flags & kFlagSameAsStyle) {
        // The style resource's own identity or name, whichever way it was found.
        CResRef own = reference;
        CResourceEnv* where = nullptr;
        if (flags & kFlagByName) {
          // A style found by identity has no name yet, so the name is fetched into own first.
          if (!name) env.GetResEntryNameReC(own, where);
          status = SetFont(env, const_cast<char*>(own.Name()), 1);
        } else {
          // A style found by name needs its identity looked up before the identity form of SetFont
          // can be used.
          if (name) env.NameToIdentityReC(own, where);
          status = SetFont(env, own.Identity(), 1);
        }
      } else {
        status = (flags & kFlagByName) ? SetFont(env, fontName, 1) : SetFont(env, fontIdentity, 1);
      }
    }
  }
  // The subscriber is deleted on every path that reaches this point, whether the record loaded or
  // not.
  delete record;
  return status;
}

long CFoStyle::CreateFromRes(CFoStyle*& style, CResourceEnv& env, long identity) {
  // Starts from the same values as the default constructor, so fields the record does not set keep
  // those defaults.
  style = new CFoStyle(C22Matrix(12.0f, 0.0f, 0.0f, 12.0f), CImVector(0xFF000000ul), 0, 0);
  if (!style) return kErrOutOfMemory;
  long status = style->SetupFromRes(env, identity, nullptr);
  // On failure the half-built style is deleted and the caller's pointer is set to null.
  if (status) {
    delete style;
    style = nullptr;
  }
  return status;
}

long CFoStyle::CreateFromRes(CFoStyle*& style, CResourceEnv& env, char* const name) {
  style = new CFoStyle(C22Matrix(12.0f, 0.0f, 0.0f, 12.0f), CImVector(0xFF000000ul), 0, 0);
  if (!style) return kErrOutOfMemory;
  long status = style->SetupFromRes(env, 0, name);
  if (status) {
    delete style;
    style = nullptr;
  }
  return status;
}
