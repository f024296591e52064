/*
 * Finds the running tint effect, its dialog canvas, preview and edited effect through the
 * application object, and builds the driver steps that work that dialog. Values of the edited
 * effect are read through the driver's Ask with a fallback, so a closed dialog gives -1 or 0
 * rather than a null dereference. Each step is a description plus a lambda that takes the driver
 * and answers done or a failure. PreviewShows checks captured pixels against colours computed by
 * Tinted, and failing steps may leave a capture in the temporary folder through FailWithPicture.
 */
#include "examples/tests/DialogSteps.h"

#include <cstring>

#include "examples/TestHost/WicImage.h"
#include "examples/TintEffect/TintCanvas.h"
#include "examples/TintEffect/TintEffect.h"
#include "filtershell/preview/zCPSPreview.h"
#include "hostplugin/QelvHub/zCPSAppl.h"
#include "uicore/messages/UIMsg.h"

namespace DialogSteps {
// Element path whose levels are separated by '|', as the driver's DesktopRect and HasElement take
// them.
const char kPreviewPath[] = "pspreview|preview";

using Step = CDialogDriver::SStep;

zCTintEffect* RunningEffect() { return static_cast<zCTintEffect*>(zCPSAppl::Effect()); }

zCTintCanvas* RunningDialog() {
  zCTintEffect* effect = RunningEffect();
  return effect ? effect->Dialog() : nullptr;
}

zCPSPreview* RunningPreview() {
  zCTintCanvas* dialog = RunningDialog();
  return dialog ? dialog->Preview() : nullptr;
}

zCTintEffect* EditedEffect() {
  zCTintCanvas* dialog = RunningDialog();
  return dialog ? static_cast<zCTintEffect*>(dialog->Effect()) : nullptr;
}

CDialogDriver::RootFinder DialogRoot() {
  // The lambda looks the dialog up again on every call, so the driver always gets the current
  // dialog's root.
  return []() -> CHoElement* { return RunningDialog() ? RunningDialog()->HoElement() : nullptr; };
}

long Amount(const CDialogDriver& d) {
  return d.Ask<long>([] { return EditedEffect() ? EditedEffect()->amount : -1; }, -1);
}

unsigned long Color(const CDialogDriver& d) {
  return d.Ask<unsigned long>([] { return EditedEffect() ? EditedEffect()->color : 0ul; }, 0ul);
}

void Tinted(long amount, unsigned long color, unsigned char black[3], unsigned char white[3]) {
  // Splits 0xRRGGBB into channels: 0xFF8020 gives {255, 128, 32}.
  const long target[3] = {(long)(color >> 16) & 0xFF, (long)(color >> 8) & 0xFF, (long)color & 0xFF};
  for (int c = 0; c < 3; ++c) {
    // Black moves towards the target by amount percent; at 50 and 0xFF8020 this gives {127, 64,
    // 16}.
    black[c] = (unsigned char)(target[c] * amount / 100);
    // White moves down towards the target; at 50 and 0xFF8020, integer division truncating towards
    // zero gives {255, 192, 144}.
    white[c] = (unsigned char)(255 + (target[c] - 255) * amount / 100);
  }
}

bool PreviewShows(CDialogDriver& d, long amount, unsigned long color, SHostImage* shot) {
  CiRect view;
  SHostImage image;
  if (!d.DesktopRect(kPreviewPath, view) || !d.Capture(image)) return false;
  unsigned char black[3], white[3];
  Tinted(amount, color, black, white);
  CiRect area = d.ToClient(view);
  // Each of the two colours must cover over an eighth of the preview: a 200 x 100 area needs more
  // than 2500 pixels of each.
  long enough = area.Width() * area.Height() / 8;
  bool shows = CDialogDriver::CountColour(image, area, black, 2) > enough &&
               CDialogDriver::CountColour(image, area, white, 2) > enough;
  // The capture is copied out only when the check passes.
  if (shows && shot) *shot = image;
  return shows;
}

namespace {
// Whether the dialog's window shows anything at all (a window of one flat colour does not).
bool WindowPaints(CDialogDriver& d) {
  SHostImage shot;
  if (!d.Capture(shot) || shot.pixels.size() < 3) return false;
  // Each byte is compared with the same channel of the first pixel, so any difference means a
  // second colour.
  for (size_t i = 3; i < shot.pixels.size(); ++i)
    if (shot.pixels[i] != shot.pixels[i % 3]) return true;
  return false;
}

// The part of a captured image within rect (clipped to the image).
SHostImage Cropped(const SHostImage& image, CiRect rect) {
  rect = CiRect::Intersection(rect, CiRect(0, 0, image.height, image.width));
  // A rectangle wholly outside the image gives back the whole image rather than an empty one.
  if (rect.Empty()) return image;
  SHostImage part;
  part.width = rect.Width();
  part.height = rect.Height();
  part.channels = image.channels;
  for (long y = rect.top; y < rect.bottom; ++y) {
    // Start of the row's part: (y * width + left) * channels bytes into the pixel buffer.
    const unsigned char* row = &image.pixels[((size_t)y * (size_t)image.width + (size_t)rect.left) * (size_t)image.channels];
    part.pixels.insert(part.pixels.end(), row, row + (size_t)part.width * (size_t)image.channels);
  }
  return part;
}
}  // namespace

CDialogDriver::EOutcome FailWithPicture(CDialogDriver& d, const std::string& why) {
  // A flat window is reported in words only, with no file saved.
  if (!WindowPaints(d)) return d.Fail(why + " (the dialog's window shows one flat colour: its canvas does not paint)");
  char temp[MAX_PATH];
  DWORD length = GetTempPathA(sizeof temp, temp);
  // If GetTempPathA fails or the path does not fit, the name is used without a folder. The process
  // id keeps the files of concurrent runs apart.
  std::string path = std::string(length && length < sizeof temp ? temp : "") + "qelv-dialog-failure-" +
                     std::to_string(GetCurrentProcessId()) + ".png";
  SHostImage shot;
  std::string error;
  // A fresh capture is taken; if capturing or saving fails, only the plain reason is reported.
  if (!d.Capture(shot) || !CWicSession().Save(path, shot, error)) return d.Fail(why);
  return d.Fail(why + " (see " + path + ")");
}

Step WaitForDialog() {
  return {"the dialog opens over the editor", [](CDialogDriver& d) {
            // The dialog counts as open only once its preview element exists as well.
            if (!CDialogDriver::WaitFor([&] { return d.Dialog() && d.HasElement(kPreviewPath); }, kPatience))
              return d.Fail("no dialog window");
            // Keys typed through the system's input go to the foreground window, and the
            // application reads their state only while it is in front.
            HWND dialog = d.Dialog();
            SetForegroundWindow(dialog);
            return CDialogDriver::WaitFor([&] { return GetForegroundWindow() == dialog; }, kPatience)
                       ? CDialogDriver::kDone
                       : d.Fail("the dialog did not come to the front");
          }};
}

Step WaitForPreview(long amount, unsigned long color) {
  return {"the preview shows the tint at " + std::to_string(amount), [amount, color](CDialogDriver& d) {
            if (CDialogDriver::WaitFor([&] { return PreviewShows(d, amount, color); }, kPatience)) return CDialogDriver::kDone;
            return FailWithPicture(d, "the preview area never showed the effect's output");
          }};
}

// Whether the effect has rendered its preview and the window has settled: two pictures a while
// apart are the same and show more than one flat colour. The picture goes into shot.
bool Settled(CDialogDriver& d, SHostImage& shot) {
  // A preview step count of zero means nothing has been rendered yet, so no capture is taken and
  // WaitFor tries again.
  if (d.Ask<unsigned long>([] { return EditedEffect() ? EditedEffect()->previewSteps : 0ul; }, 0ul) == 0) return false;
  SHostImage before;
  if (!WindowPaints(d) || !d.Capture(before)) return false;
  // Two captures 400 ms apart must be identical for the window to count as settled.
  Sleep(400);
  return d.Capture(shot) && shot.pixels == before.pixels;
}

Step Picture(const std::string& path) {
  return {"a picture of the dialog into " + path, [path](CDialogDriver& d) {
            SHostImage shot;
            if (!CDialogDriver::WaitFor([&] { return Settled(d, shot); }, kPatience))
              return FailWithPicture(d, "the dialog did not settle with its preview");
            CiRect background;
            // When the background element is found, its desktop rectangle is turned into window
            // coordinates and the picture is cut down to it.
            if (d.DesktopRect("background", background)) shot = Cropped(shot, d.ToClient(background));
            std::string error;
            return CWicSession().Save(path, shot, error) ? CDialogDriver::kDone : d.Fail(error);
          }};
}

Step ChooseSlider(const std::string& name) {
  return {"choose " + name, [name](CDialogDriver& d) {
            const std::string path = "tint sliders|panel|base panel|base content|" + name;
            const std::string zValue = "tint sliders|panel|ext panel|ext content|z slider value";
            CiRect r;
            if (!d.DesktopRect(path.c_str(), r)) return d.Fail("no " + name);
            // Clicks a third of the way across the label and 4 pixels below its top edge.
            if (!d.Click(C2iVector(r.left + r.Width() / 3, r.top + 4))) return d.Fail("no click");
            // Success is judged by the z slider's value field appearing; r is only a scratch
            // output here.
            return CDialogDriver::WaitFor([&] { return d.DesktopRect(zValue.c_str(), r); }, kPatience)
                       ? CDialogDriver::kDone
                       : d.Fail("the z slider did not open");
          }};
}

Step Press(const char* button) {
  return {std::string("press ") + button, [button](CDialogDriver& d) {
            std::string path = std::string("background|") + button;
            if (!d.ClickElement(path.c_str())) return d.Fail("no button");
            // The step is done only when the dialog window is gone.
            return CDialogDriver::WaitFor([&] { return !d.Dialog(); }, kPatience) ? CDialogDriver::kDone
                                                                                  : d.Fail("the dialog stayed open");
          }};
}

Step Rescue() {
  return {"cancel what is left open", [](CDialogDriver& d) {
            if (!d.Dialog()) return CDialogDriver::kDone;
            d.ClickElement("background|Cancel");
            // Waits a shorter 3 s than kPatience before falling back to a dispatched message.
            if (CDialogDriver::WaitFor([&] { return !d.Dialog(); }, 3000)) return CDialogDriver::kDone;
            // The click did not end it: Cancel as its button would have reported it.
            d.OnDialogThread([] {
              // The dialog may have closed between the wait and this call.
              if (!RunningDialog()) return;
              zCUIMsg cancel(zCUIMsg::kSelected, zCUICanvas::CancelName(), "", RunningDialog()->CanvasName(),
                             zCUIMsg::kNoFlags);
              RunningDialog()->Dispatch(&cancel);
            });
            return d.Fail("the Cancel button did not take the click");
          }, true};
}
}  // namespace DialogSteps
