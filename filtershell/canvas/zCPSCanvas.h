#pragma once
// zCPSCanvas: the window base of every effect dialog. An effect module derives its dialog canvas
// from it and builds the dialog from resource files through it; the canvas adds what every effect
// dialog shares: the tiled background with OK, Cancel, "favorites" and "web link", the filter
// title and the logo with their option menus, the about box, the help document and the web
// address, the two memory-dot rows, the preview panel with the progressive preview, presets,
// global recall and undo, the canvas's placement and options, and the keyboard commands.
//
// The rules that need no window live in the pure parts it owns: the progressive preview engine,
// the effect history (undo and recall slots), the presets with the preset manager, the memory-dot
// rows, the key table, the persistence records and the shell links.
//
// Order of use: construction, SetupFromRes, the effect's own panels, SetupPreview, Setup; OK or
// Cancel end the dialog; the effect deletes the canvas.
#include <cstdint>

#include "core/geometry/IntRect.h"
#include "filtershell/presets/zCMemdotRows.h"
#include "filtershell/canvas/zCPSCanvasPersist.h"
#include "filtershell/system/zCPSEffect.h"
#include "filtershell/presets/zCPSEffectHistory.h"
#include "filtershell/zCPSFilterSys_export.h"
#include "filtershell/presets/zCPSPresets.h"
#include "filtershell/preview/zCPSPreviewLook.h"
#include "filtershell/preview/zCProgressivePreview.h"
#include "uicore/canvas/UICanvas.h"

class CCoElement;
class CElement;
class CImElement;
class CImage;
class CPlatformData;
class CResourceEnv;
class zCParm;
class zCPopUpMenu2;
class zCPSPreview;
class zCUIPanel;

class ZCPSFILTERSYS_API zCPSCanvas : public zCUICanvas {
 public:
  enum : unsigned long { kHelpPathSize = 256, kPresetFolderSize = 256 };
  enum : long { kMenuFlags = 3, kTopPriority = 0x3FFFFFFF, kAboutPriority = 0x400007CF };
  static const char canvasname[];      // "pscanvas"
  static const char layoutdotsname[];  // "layout dots"
  static const char recalldotsname[];  // "recall dots"
  static const char tiledimagename[];  // "tiled image"
  static const float kTitleRestOpacity;  // 0.15

  zCPSCanvas();
  ~zCPSCanvas() override;
  zCPSCanvas(const zCPSCanvas&) = delete;
  zCPSCanvas& operator=(const zCPSCanvas&) = delete;

  // --- Overrides of the UI canvas.
  long HandleKeyDown(CPlatformData* pd) override;
  unsigned char Visible() const override;
  const char* CanvasName() const override { return canvasname; }
  long DispatchSelected(zCUIMsg* msg, unsigned char gate) override;
  long DispatchBeginTrack(zCUIMsg* msg, unsigned char gate) override;
  long DispatchTracking(zCUIMsg* msg, unsigned char gate) override;
  long DispatchEndTrack(zCUIMsg* msg, unsigned char gate) override;
  long DispatchSetActiveItem(zCUIMsg* msg, unsigned char gate) override;
  unsigned char DragWindowTest() override;

  // --- Preview (built in zCPSCanvasPreview.cpp).
  // The four virtual slots come first among the canvas's own, in this order.
  virtual long SetupPreview(char* const elementPath, zCPSPreviewLook::EPreviewMode mode,
                            zCPSPreviewLook::EFlags flags);
  virtual long CalcPreviewParms(unsigned char reload);
  virtual long PreviewHeartbeat(unsigned char loop, unsigned char show, unsigned char yield);
  virtual long SetEffectPrevLevel(unsigned long level);
  long Heartbeat() override;
  void SetMsgTarget(zCComponent* target);
  long AddToParmServer(zCParm* parm, char* const name, char* const info);
  long ParmRequest(zCParm*& parm, char* const name);
  // What the rest of the canvas needs of the preview panel; each does nothing (or answers null,
  // 0) without a panel.
  long PreviewProcessMessage(zCUIMsg* msg);    // the panel's ProcessMessage
  void TerminatePreview();                     // the panel's Terminate
  void DeletePreview();                        // deletes the panel, preview = null
  CImage* PreviewDestination();                // the image the effect renders into
  long PreviewSizeValue();                     // the panel's preview size, to see it change
  void InvalidatePreviewImage();               // the panel's preview image element, at once
  void ShowPreviewChange(const CiRect& area);  // area of the destination shown at once
  // --- End of preview.

  // --- Presets.
  virtual long GetPresetDirectory(char* folder);
  // --- Set-up.
  virtual long PreFinalShowCanvas();
  virtual long Setup(CResourceEnv* env);
  // --- Presets.
  virtual long PreOpenPresets(zCCompMsg& message, zCComponent* manager);
  virtual long PostApplyPreset(unsigned char nothingApplied, unsigned char updateControls);
  // --- Controls.
  virtual long UpdateAllControls(unsigned char unused);

  // --- Set-up from resources.
  long SetupFromRes(CResourceEnv& env, long id, char* const name);
  long SetupBackground(CResourceEnv* env);
  long DestroyElements();
  long RepositionPanels();

  // --- Parts and settings.
  void SetEffect(zCPSEffect* newEffect);
  zCPSEffect* Effect() const { return effect; }
  void SetParmServer(zCParmServer* server) { parmServer = server; }
  zCComponent* MsgTarget() const { return msgTarget; }
  zCPSPreview* Preview() const { return preview; }
  CResourceEnv* ResEnv() const { return resEnv; }
  unsigned char NoLastPreset() const { return noLastPreset; }
  void SetNoLastPreset(unsigned char v) { noLastPreset = v; }
  zCPopUpMenu2* FilterMenu() const { return filterMenu; }
  zCPopUpMenu2* GlobalMenu() const { return globalMenu; }
  CImElement* FilterTitleEl() const { return filterTitle; }
  CImElement* QelLogoEl() const { return logo; }
  CImElement* AboutBoxEl() const { return aboutBox; }
  const zCPSCanvasPersist::SOptions& Options() const { return options; }
  const char* HelpPath() const { return helpPath; }
  zCProgressivePreview& Progressive() { return engine; }
  zCComponent* PresetManager() const { return presets.Manager(); }

  // --- About box, help document and web address (all answer 0).
  long OpenAboutBox();
  long OpenWebBrowser();
  long OpenHelpDocument();

  // --- Canvas persistence: the placement and the global options records.
  long SaveCanvasPersistant();
  long RestoreCanvasPersistant();

  // --- Presets.
  static long DefLoadSavePreset(zCComponent* component, intptr_t instance, long stringId, unsigned char load);
  static long DefLoadSavePreset(zCComponent* component, CResourceEnv* env, unsigned char load);
  long EngagePresetManager();

  // --- Global recall, memory dots and undo.
  long SaveGlobalRecall(long slot);
  long RestoreGlobalRecall(long slot);
  long ClearGlobalRecall(long slot);
  long PushUndo();
  long PopUndo();
  long PushRedo();
  long ClearUndo();
  unsigned long UndoPosition() const { return history.UndoPosition(); }
  unsigned long UndoCount() const { return history.UndoCount(); }
  long UpdateLayoutDots();
  long UpdateGlobalRecallDots();
  long SetMemdotStateLast(CElement* rowBackground, unsigned long dot, long state, unsigned char redraw);
  long CheckMemdots(zCUIMsg* message);
  CResourceEnv* MemDotResEnv();
  CImElement* LayoutDotsElement() const { return layoutDotsElement; }
  CImElement* RecallDotsElement() const { return recallDotsElement; }
  zCUIPanel* LayoutDotsPanel() const { return layoutDotsPanel; }
  zCUIPanel* RecallDotsPanel() const { return recallDotsPanel; }
  long LastRecalledDot(zCMemdotRows::ERow row) const { return dotRows.LastRecalled(row); }

  // --- Menus.
  long UpdateFilterOptions(long entry);
  long UpdateGlobalOptions(long entry, unsigned char toggle);
  static long BackgroundDefaultHeartbeatFilter(CCoElement* container, const C2iVector& p);
  static long BackgroundDefaultHeartbeatGlobal(CCoElement* container, const C2iVector& p);

  // --- Clipboard: 1 copies the whole canvas, 0 the preview.
  long CopyPreview(unsigned char whole);

 protected:
  // Posts the Selected message "zCPresetManager" to every canvas, as "favorites" does.
  long PostPresetManagerMessage();

 private:
  // The engine shows a change on the canvas's preview image and beats the busy pointer.
  class CEngine : public zCProgressivePreview {
   public:
    explicit CEngine(zCPSCanvas& canvas) : canvas(canvas) {}

   protected:
    void ShowChanged(const CiRect& area) override;
    void PointerBeat() override;

   private:
    zCPSCanvas& canvas;
  };
  // After a restore the history brings the canvas's controls up to date.
  class CHistory : public zCPSEffectHistory {
   public:
    CHistory(zCProgressivePreview& preview, zCPSCanvas& canvas) : zCPSEffectHistory(preview), canvas(canvas) {}

   protected:
    void UpdateAllControls() override;

   private:
    zCPSCanvas& canvas;
  };
  // The presets ask the canvas's overridable hooks.
  class CPresets : public zCPSPresets {
   public:
    CPresets(zCProgressivePreview& preview, zCPSEffectHistory& history, zCPSCanvas& canvas)
        : zCPSPresets(preview, history), canvas(canvas) {}
    long GetPresetDirectory(char* folder) override;
    long PreOpenPresets(zCCompMsg& message, zCComponent* manager) override;

   protected:
    void ForceUpdate() override;
    void UpdateAllControls() override;

   private:
    zCPSCanvas& canvas;
  };

  // Set-up steps.
  long SetupSplash(CElement*& splash);
  long SetupFromCanvasRecord(CResourceEnv& env, long id);
  long FindBackgroundParts(CElement*& background);
  void SetupTitle(CResourceEnv* env, CElement* background);
  long SetupDotRows(const char* group);
  void SetupMenus(CElement* background);
  void SetupAboutBox(CResourceEnv* env);
  void ApplyButtonImages();
  void ApplyCover();
  // Dispatch steps.
  long ToggleJoxContainer();
  long OpenFilterMenu();
  long OpenGlobalMenu();
  long PresetManagerMessage(zCUIMsg* msg);
  long EndDialog(zCUIMsg* msg, unsigned char ok);
  static void DispatchPendingPaints();
  // Keys.
  long ResizeCanvas(long size);
  long SetAllPanelStates(long state);
  long BringLastPanelToFront();
  long PanelKey(CPlatformData* pd);
  // Memory dots.
  long DotOp(zCMemdotRows::ERow row, long dot, long action);
  long UpdateDots(zCMemdotRows::ERow row);
  CElement* RowElement(zCMemdotRows::ERow row) const;
  CElement* DotElement(zCMemdotRows::ERow row, long dot) const;
  zCUIPanel* RowPanel(zCMemdotRows::ERow row) const;

  // Fields, in the order of the canvas's record.
  CResourceEnv* resEnv;      // not owned
  unsigned char noLastPreset;
  zCPSPreview* preview;      // owned
  zCComponent* msgTarget;    // not owned
  zCParmServer* parmServer;  // not owned; the engine finds it through msgTarget when unset
  zCPSEffect* effect;        // not owned
  CiRect previewRect;        // the preview image in root coordinates
  zCPSCanvasPersist::SOptions options;
  CEngine engine;            // previewParms and previewLevel
  CHistory history;          // the undo table, position and suppression flag, recall slots
  CPresets presets;          // the preset manager (one user held)
  CResourceEnv* memdotEnv;   // owned
  zCUIPanel* layoutDotsPanel;  // owned
  zCUIPanel* recallDotsPanel;  // owned
  CImElement* layoutDotsElement;
  CImElement* recallDotsElement;
  zCMemdotRows dotRows;      // the last recalled dot of each row
  CImElement* filterTitle;
  CImElement* logo;
  CImElement* okElement;
  CImElement* cancelElement;
  CImElement* favoritesElement;
  CImElement* webLinkElement;
  CImElement* aboutBox;
  zCPopUpMenu2* filterMenu;  // owned
  zCPopUpMenu2* globalMenu;  // owned
  char helpPath[kHelpPathSize];

  static unsigned char joxFlipPending;  // the "jox" images are flipped once per process
};
