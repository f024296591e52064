#pragma once
// zCModalDialog: a yes-or-no question laid over an existing UI canvas. The dialog is a canvas of
// its own kind whose window is never shown: it is attached as the host's embedded canvas, its
// panel ("modal dialog" with the text "question" and the buttons "OK" and "Cancel") lives in
// the host's element tree, and the host hands it messages, presses and keys while attached.
// OKCancelDialog asks the whole question in a nested running loop of the application; the
// question also ends, as if cancelled, when the application stops running, when the panel dies
// with the host's tree, or when the host canvas goes (also one shown inside another canvas).
#include "elements/element/ElWatch.h"
#include "uicore/canvas/UICanvas.h"

class CCoElement;
class CResourceEnv;

class UICORE_API zCModalDialog : public zCUICanvas {
 public:
  zCModalDialog();
  ~zCModalDialog() override;
  zCModalDialog(const zCModalDialog&) = delete;
  zCModalDialog& operator=(const zCModalDialog&) = delete;

  long HandleButtonDown(CPlatformData* event) override;
  long HandleKeyDown(CPlatformData* event) override;
  unsigned char Visible() const override;
  const char* CanvasName() const override { return canvasname; }
  long DispatchSelected(zCUIMsg* msg, unsigned char gate) override;
  long Heartbeat() override;

  unsigned char Accepted() const { return accepted; }
  // Null once the host is gone (also a host deleted behind a host link).
  zCUICanvas* Host() const;
  CCoElement* DialogElement() const { return dialogElement; }

  // Builds the panel "modal dialog" from env with its "question" text set: 0 or the first failure.
  long SetupElements(char* const question, CResourceEnv* env);
  long AttachToCanvas(zCUICanvas* host);
  // Puts the panel in front of everything in the host's root and draws it at once.
  long Prepare();
  // Removes the panel from the host and redraws the area it covered: 0.
  long DetachFromCanvas();

  // 0 for "OK"; kErrCancelled for "Cancel" or when the panel cannot be shown; else the failure that
  // kept the dialog from being built. A null env means "modaldialog.dat" of the shared data folder.
  static long OKCancelDialog(char* const question, zCUICanvas* host, CResourceEnv* env);

 protected:
  // Shows a built dialog in host and runs the application's nested loop until "OK" or "Cancel":
  // 0 for "OK", else kErrCancelled.
  long Ask(zCUICanvas* host);
  // Hands the dialog a panel built elsewhere (the dialog owns it until it is attached).
  void SetDialogElement(CCoElement* panel) { dialogElement = panel; }

 private:
  // Tells the dialog when its panel is destroyed by someone else.
  class CPanelWatch : public CElWatch {
   public:
    explicit CPanelWatch(zCModalDialog* dialog) : dialog(dialog) {}

   protected:
    void Forget(CElement* element) override;

   private:
    zCModalDialog* dialog;
  };

  // Deletes a panel of the dialog's own (not in a host's tree).
  void DeletePanel();
  // The panel died with the host's tree: forget it and the host (the question ends at the next
  // heartbeat).
  void PanelGone();
  // Ends the modal state and the nested loop of a running question.
  void EndQuestion();
  // Stops the question's own nested loop, or, outside a question, the innermost one.
  void StopLoop();
  // The host is still the canvas it was when attached (a deleted one is no longer registered).
  unsigned char HostLive() const;
  // The panel's physical place in the coordinates of root, the element that holds it.
  CiRect PanelArea(const CElement* root) const;
  unsigned char ApplicationStopped() const;

  static const char canvasname[];
  static const char datafile[];

  zCUICanvas* hostCanvas;
  CCoElement* dialogElement;
  unsigned char accepted;
  unsigned long hostSerial;     // tells whether the host still lives
  unsigned char asking;         // Ask's nested loop runs
  unsigned long loopDepth;      // the nesting depth of that loop
  unsigned char watchRunning;   // the application ran when the question began
  CPanelWatch watch;
};
