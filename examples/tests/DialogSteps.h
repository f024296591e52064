#pragma once
// The steps that work the sample effect's dialog and that more than one script needs: its
// opening, its preview showing the tint, a picture of it, its buttons, and the rescue that ends
// a script which stopped early. The dialog run test and the program that makes the README's
// picture of the dialog share them. Every step reads the dialog's objects on its own thread.
#include <string>

#include "examples/tests/DialogDriver.h"

class zCPSPreview;
class zCTintCanvas;
class zCTintEffect;

namespace DialogSteps {
const DWORD kPatience = 20000;  // ms for the dialog and its preview to answer a step
extern const char kPreviewPath[];

// The running effect, its dialog, the dialog's preview panel and the effect that the dialog
// edits (restored from the editor's parameters, or the new one); null outside a dialog run.
zCTintEffect* RunningEffect();
zCTintCanvas* RunningDialog();
zCPSPreview* RunningPreview();
zCTintEffect* EditedEffect();
// The root element of the running dialog, for the driver.
CDialogDriver::RootFinder DialogRoot();

// What the edited effect holds, read on the dialog's thread.
long Amount(const CDialogDriver& d);
unsigned long Color(const CDialogDriver& d);

// Black and white tinted towards color (0xRRGGBB) by amount.
void Tinted(long amount, unsigned long color, unsigned char black[3], unsigned char white[3]);
// Whether the preview element shows black and white tinted so (in the captured window); the
// capture goes into shot when it does.
bool PreviewShows(CDialogDriver& d, long amount, unsigned long color, SHostImage* shot = nullptr);
// Saves what the dialog's window shows into the system's temporary folder for a failing step
// and answers the failure naming the file.
CDialogDriver::EOutcome FailWithPicture(CDialogDriver& d, const std::string& why);

CDialogDriver::SStep WaitForDialog();
CDialogDriver::SStep WaitForPreview(long amount, unsigned long color);
// A picture of the open dialog (its background) once the effect has rendered its preview and the
// window has settled, into path.
CDialogDriver::SStep Picture(const std::string& path);
// A press on the label of the slider at path (below "tint sliders|panel|base panel|base
// content|") makes it the current one: the panel opens to the z slider with its value field.
CDialogDriver::SStep ChooseSlider(const std::string& name);
// Presses "OK" or "Cancel" of the background; done when the dialog has closed.
CDialogDriver::SStep Press(const char* button);
// Wherever a script stops, the dialog is cancelled so that the run ends.
CDialogDriver::SStep Rescue();
}  // namespace DialogSteps
