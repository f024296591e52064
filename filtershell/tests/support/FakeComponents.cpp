/*
 * Fake components for the shell tests: a loader and two outside components (zCImageIO and
 * zCPresetManager), registered at static initialisation through zCRegistrar. Every message they
 * receive is appended to the shared seen list under the receiver's name. Replies come from
 * loaderAnswer for the loader and from the per-attribute answers map for the others. An outside
 * component asked for 'ulim' with image data and no scripted answer resizes the image to
 * loadedWidth x loadedHeight and fills it with loadedPixel. Reset clears the log and the answers
 * between tests, and Attributes lists what one component was asked, as four-character codes.
 */
#include "filtershell/tests/support/FakeComponents.h"

#include "components/zCParmServer/zCParm.h"
#include "core/imaging/Image.h"

// Shared state is static, so the class procs and the component instances reach it without a
// handle.
std::vector<SSeenMessage> CFakeComponents::seen;
std::map<long, long> CFakeComponents::answers;
long CFakeComponents::loaderAnswer = 0;
// alive rises when an outside component is constructed and falls when one is destroyed; created
// only rises, until Reset.
int CFakeComponents::alive = 0;
int CFakeComponents::created = 0;
// Defaults for the image that a 'ulim' request is filled with.
unsigned long CFakeComponents::loadedWidth = 4, CFakeComponents::loadedHeight = 3,
              CFakeComponents::loadedPixel = 0xFF336699;

namespace {

// Spells a 32-bit code as four chars, highest byte first.
std::string Code(long code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text.push_back((char)((code >> shift) & 0xFF));
  return text;
}

// Text is copied only for C-string data with a non-null pointer; other data keeps just the raw
// msgData value.
void Record(const char* who, const zCCompMsg& message) {
  SSeenMessage seen{who, message.msgCode, message.msgType, message.msgDataType, "", message.msgData};
  if (message.msgDataType == kTypeCString && message.msgData) seen.text = reinterpret_cast<const char*>(message.msgData);
  CFakeComponents::seen.push_back(seen);
}

// An attribute without a scripted answer gets 0.
long Answer(long attribute) {
  auto found = CFakeComponents::answers.find(attribute);
  return found == CFakeComponents::answers.end() ? 0 : found->second;
}

// Answers every message with loaderAnswer after logging it under "cldr".
class CFakeLoader : public zCComponent {
 public:
  long Type() override { return kCompLoaderClass; }
  zEClass Class() override { return kCompLoaderClass; }
  zEClass DerivedFrom() override { return kCompClass; }
  unsigned char IsDerivedFrom(zEClass cls) override { return cls == kCompClass; }
  long MessageProc(zCCompMsg& message) override {
    Record("cldr", message);
    return CFakeComponents::loaderAnswer;
  }
};

// One class for both outside components; the name tells them apart.
class CFakeOutside : public zCComponent {
 public:
  CFakeOutside(zEClass cls, const char* name) : cls(cls), name(name) {
    ++CFakeComponents::alive;
    ++CFakeComponents::created;
  }
  ~CFakeOutside() override { --CFakeComponents::alive; }
  long Type() override { return cls; }
  zEClass Class() override { return cls; }
  zEClass DerivedFrom() override { return kCompClass; }
  unsigned char IsDerivedFrom(zEClass c) override { return c == kCompClass; }
  long MessageProc(zCCompMsg& message) override {
    Record(name, message);
    long answer = Answer(message.msgType);
    // A scripted non-zero answer for 'ulim' skips the image fill and is returned as is.
    if (answer == 0 && message.msgType == 'ulim' && message.msgDataType == kCImageDataType) {
      CImage* image = reinterpret_cast<CImage*>(message.msgData);
      // If the resize fails, 9 is returned and the image is not filled.
      if (!image->Resize(CFakeComponents::loadedWidth, CFakeComponents::loadedHeight, 0, 0, 0)) return 9;
      image->SetIVs(CFakeComponents::loadedPixel);
    }
    return answer;
  }

 private:
  zEClass cls;
  const char* name;
};

CFakeLoader* loaderInstance = nullptr;

// Only a create for the loader class builds a component. The first creates the single instance and
// calls AddUser on it, and later creates hand back the same pointer. Every other message returns 0
// and leaves result untouched.
long LoaderClassProc(const zCCompMsg& message, char*& result) {
  if (message.msgClass != kCompLoaderClass || message.msgType != kCompLoaderClass) return 0;
  if (message.msgCode == kMsgCreate) {
    if (!loaderInstance) {
      loaderInstance = new CFakeLoader;
      loaderInstance->AddUser();
    }
    result = reinterpret_cast<char*>(loaderInstance);
  }
  return 0;
}

template <zEClass kClass>
long OutsideClassProc(const zCCompMsg& message, char*& result, const char* name) {
  // The class name is answered before the class check, so it is given whatever class the message
  // names.
  if (message.msgCode == kMsgClassName) return zCComponent::AnswerClassName(message, name);
  if (message.msgClass != kClass || message.msgType != kClass) return 0;
  // Every create makes a new instance, counted in both alive and created.
  if (message.msgCode == kMsgCreate) result = reinterpret_cast<char*>(new CFakeOutside(kClass, name));
  return 0;
}

long ImageIOClassProc(const zCCompMsg& message, char*& result) {
  return OutsideClassProc<kImageIOClass>(message, result, "zCImageIO");
}
long PresetManagerClassProc(const zCCompMsg& message, char*& result) {
  return OutsideClassProc<kPresetManagerClass>(message, result, "zCPresetManager");
}

zCComponent::zCRegistrar loaderRegistrar(kCompLoaderClass, kCompLoaderClass, LoaderClassProc);
zCComponent::zCRegistrar imageIORegistrar(kImageIOClass, kImageIOClass, ImageIOClassProc);
zCComponent::zCRegistrar managerRegistrar(kPresetManagerClass, kPresetManagerClass, PresetManagerClassProc);

}  // namespace

// alive is not reset, so it still counts outside components left from earlier tests; the loader
// instance also persists.
void CFakeComponents::Reset() {
  seen.clear();
  answers.clear();
  loaderAnswer = 0;
  created = 0;
}

// Codes are joined with single spaces in the order the messages were seen; a name with no messages
// gives an empty string.
std::string CFakeComponents::Attributes(const char* who) {
  std::string text;
  for (const SSeenMessage& message : seen) {
    if (message.who != who) continue;
    if (!text.empty()) text += ' ';
    text += Code(message.attribute);
  }
  return text;
}
