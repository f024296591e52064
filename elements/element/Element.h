/*
 * Declares the element class that user-interface trees are built from, with its creation record,
 * the signatures of its six handler procedures, the bit mask that selects them, and three scope
 * guards. A CElemCreate record is handed to CElement's explicit constructor. Each element keeps a
 * raw parent pointer upward and a CElSystem pointer downward, and the friend classes CElSystem and
 * CElWalk reach its private fields directly. The six procedure fields are read and written either
 * as plain function pointers or through typed accessors that a macro generates. The guards each
 * hold a raw element pointer and the flag they saw on entry, and they cannot be copied.
 */
#pragma once
// Elements: the named, prioritised rectangles that user interfaces are built of.
//  CElemCreate: the creation record (location, visibility, activity, blitter flag, names).
//  CElement:    one element: its tree of descendants (a CElSystem it owns), geometry, flags,
//               handler procedures, link, blit image, the input walks and the invalidation and
//               render analysis that the host element at the root of every tree drives.
//  CElHider, CElShower, CElDirect: scope guards that restore visibility or direct blitting.
//
// What callers should know:
//  - The flag of the Invalidated* forms says whether an element in container mode hands the
//    invalidation to its descendants; it is not a "redraw now" switch: every invalidation that
//    reaches the root repaints the canvas at once, whatever the flag.
//  - ProButton, ProKey, ... are the offer tests of one element; the walks are Button, Key, ...
//    A walk ends at the first handler that sets the target or answers a non-zero status; an
//    answer of kErrHandled is a status like any other (the host canvas consumes an event only
//    when a target was set).
//  - Update arguments of the setters redraw through invalidation (see above).
#include <cstdint>

#include "core/application/ReceiverData.h"
#include "core/geometry/FloatVector.h"
#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "core/runtime/code/ExObject.h"
#include "core/runtime/memory/CallForward.h"
#include "core/runtime/memory/DynTable.h"
#include "elements/qelcorvixui_export.h"

// Each of these types appears below only as a pointer or a reference, so forward declarations are
// enough and their headers stay out of this one.
class CElement;
class CElSystem;
class CExSysCreation;
class CImage;
class CMemBlock;
class CPositioner;
class CResourceEnv;
class CRendEntry;
struct CRecordSelf;

// Handler procedures; the first argument is the element that the procedure serves.
typedef long (*ElementButtonProc)(CElement* element, CElement*& target, const C2iVector& point, CPlatformData& event);
// Unlike button and pointer procedures, key procedures get no point, only the target reference and
// the platform event.
typedef long (*ElementKeyProc)(CElement* element, CElement*& target, CPlatformData& event);
typedef long (*ElementPointerProc)(CElement* element, CElement*& target, const C2iVector& point, CPlatformData& event);
// Heartbeat procedures get neither a target reference nor an event, so they have no way to name a
// target; they see only the element and the point.
typedef long (*ElementHeartbeatProc)(CElement* element, const C2iVector& point);
// Custom procedures get a CCFEntryParms message in place of a platform event; this is the same
// message type that Notification, CustomMsg and TargetMsg take.
typedef long (*ElementCustomProc)(CElement* element, CElement*& target, const C2iVector& point,
                                  CCFEntryParms& message);
// Render procedures take a layer number and a target image, and they have no target or point.
typedef long (*ElementRenderProc)(CElement* element, unsigned long layer, CImage* image);

// Each kSelfOnly bit is its kWants bit shifted left by 26: 0x1<<26 = 0x4000000 (button), 0x2<<26 =
// 0x8000000 (key), 0x4<<26 = 0x10000000 (pointer), 0x10<<26 = 0x40000000 (heartbeat), 0x20<<26 =
// 0x80000000 (custom). Bits 0x8 and 0x20000000 are not used.
enum EWantsMessage : unsigned long {
  kWantsButton = 0x1,
  kWantsKey = 0x2,
  kWantsPointer = 0x4,
  kWantsHeartbeat = 0x10,
  kWantsCustom = 0x20,
  // Render has a wants bit but no kSelfOnly counterpart, and it has no walk of its own among the
  // input methods.
  kWantsRender = 0x10000,
  // The private Walk template takes one of these kSelfOnly values as its first argument, once for
  // each of the five input walks.
  kSelfOnlyButton = 0x4000000,
  kSelfOnlyKey = 0x8000000,
  kSelfOnlyPointer = 0x10000000,
  kSelfOnlyHeartbeat = 0x40000000,
  kSelfOnlyCustom = 0x80000000
};

// The message class of the notices that an element sends to its own custom procedure.
enum : long { kElementNoticeClass = 'elem' };
// The ten values run from 0 to 9 with no gaps. Notice passes one of them to the element's custom
// procedure, together with a single intptr_t parameter.
enum EElementNotice : long {
  kNoticeRegistering = 0,
  kNoticeRegistered = 1,
  kNoticeUnregistering = 2,
  kNoticeDestroying = 3,
  kNoticeLocation = 4,
  kNoticeShown = 5,
  kNoticeHidden = 6,
  kNoticeActivated = 7,
  kNoticeDeactivated = 8,
  kNoticeState0 = 9
};

// The names go to CExObjCreate, and only location and the three flags are kept here. A default
// record describes an element at CiRect(0) that is invisible, inactive and not a blitter.
class QELCORVIXUI_API CElemCreate : public CExObjCreate {
 public:
  // Every argument has a default, so CElemCreate() is valid. The names default to nullptr, not to
  // empty strings.
  CElemCreate(const CiRect& location = CiRect(0), unsigned char visible = 0, unsigned char active = 0,
              unsigned char blitter = 0, const char* name = nullptr, const char* className = nullptr,
              const char* group = nullptr)
      : CExObjCreate(name, className, group), location(location), visible(visible), active(active), blitter(blitter) {}
  // The record can be copied, so one record can seed several elements and then be changed with the
  // setters between constructions.
  CElemCreate(const CElemCreate&) = default;
  CElemCreate& operator=(const CElemCreate&) = default;

  // This returns a reference into the record, so it is only valid while the record itself exists.
  const CiRect& Location() const { return location; }
  unsigned char Visible() const { return visible; }
  unsigned char Active() const { return active; }
  unsigned char Blitter() const { return blitter; }
  void SetLocation(const CiRect& v) { location = v; }
  void SetVisible(unsigned char v) { visible = v; }
  void SetActive(unsigned char v) { active = v; }
  void SetBlitter(unsigned char v) { blitter = v; }

 private:
  // These are plain copies of the constructor arguments. Flags are unsigned char, so any non-zero
  // value counts as set.
  CiRect location;
  unsigned char visible;
  unsigned char active;
  unsigned char blitter;
};

// The twelve procedure accessors, typed with the class that declares them. Every form reads and
// writes the same six fields of CElement.
#define QELV_ELEMENT_PROCEDURES(Kind)                                                                       \
  typedef long (*Kind##ButtonProc)(Kind*, CElement*&, const C2iVector&, CPlatformData&);                    \
  typedef long (*Kind##KeyProc)(Kind*, CElement*&, CPlatformData&);                                         \
  typedef long (*Kind##PointerProc)(Kind*, CElement*&, const C2iVector&, CPlatformData&);                   \
  typedef long (*Kind##HeartbeatProc)(Kind*, const C2iVector&);                                             \
  typedef long (*Kind##CustomProc)(Kind*, CElement*&, const C2iVector&, CCFEntryParms&);                    \
  typedef long (*Kind##RenderProc)(Kind*, unsigned long, CImage*);                                          \
  Kind##ButtonProc TButton() const { return reinterpret_cast<Kind##ButtonProc>(ButtonProcedure()); }         \
  Kind##KeyProc TKey() const { return reinterpret_cast<Kind##KeyProc>(KeyProcedure()); }                     \
  Kind##PointerProc TPointer() const { return reinterpret_cast<Kind##PointerProc>(PointerProcedure()); }     \
  Kind##HeartbeatProc THeartbeat() const { return reinterpret_cast<Kind##HeartbeatProc>(HeartbeatProcedure()); } \
  Kind##CustomProc TCustom() const { return reinterpret_cast<Kind##CustomProc>(CustomProcedure()); }         \
  Kind##RenderProc TRender() const { return reinterpret_cast<Kind##RenderProc>(RenderProcedure()); }         \
  void SetButton(Kind##ButtonProc p) { SetButtonProcedure(reinterpret_cast<ElementButtonProc>(p)); }         \
  void SetKey(Kind##KeyProc p) { SetKeyProcedure(reinterpret_cast<ElementKeyProc>(p)); }                     \
  void SetPointer(Kind##PointerProc p) { SetPointerProcedure(reinterpret_cast<ElementPointerProc>(p)); }     \
  void SetHeartbeat(Kind##HeartbeatProc p) { SetHeartbeatProcedure(reinterpret_cast<ElementHeartbeatProc>(p)); } \
  void SetCustom(Kind##CustomProc p) { SetCustomProcedure(reinterpret_cast<ElementCustomProc>(p)); }         \
  void SetRender(Kind##RenderProc p) { SetRenderProcedure(reinterpret_cast<ElementRenderProc>(p)); }

// Copying is deleted because the element holds raw pointers to its parent, its descendant table,
// its positioner, its link and its blit image, and a copy would share all of them.
class QELCORVIXUI_API CElement : public CExObject {
 public:
  explicit CElement(const CElemCreate& create);
  CElement(const CElement&) = delete;
  CElement& operator=(const CElement&) = delete;
  // The destructor overrides the one in CExObject, so deleting through a base pointer runs it.
  ~CElement() override;

  unsigned char IsValid() const;
  // These override the CExObject hooks and receive the table that the element is entered into or
  // removed from.
  long Registering(CExSystem* table) override;
  long Unregistering(CExSystem* table) override;

  // --- handler procedures (plain fields; the typed forms below) ---
  ElementButtonProc ButtonProcedure() const { return buttonProc; }
  ElementKeyProc KeyProcedure() const { return keyProc; }
  ElementPointerProc PointerProcedure() const { return pointerProc; }
  ElementHeartbeatProc HeartbeatProcedure() const { return heartbeatProc; }
  ElementCustomProc CustomProcedure() const { return customProc; }
  ElementRenderProc RenderProcedure() const { return renderProc; }
  void SetButtonProcedure(ElementButtonProc p) { buttonProc = p; }
  void SetKeyProcedure(ElementKeyProc p) { keyProc = p; }
  void SetPointerProcedure(ElementPointerProc p) { pointerProc = p; }
  void SetHeartbeatProcedure(ElementHeartbeatProc p) { heartbeatProc = p; }
  void SetCustomProcedure(ElementCustomProc p) { customProc = p; }
  void SetRenderProcedure(ElementRenderProc p) { renderProc = p; }
  // This expands the typed accessors for CElement itself. A derived class can expand the macro
  // again with its own name, so that its procedures take a pointer to the derived type while still
  // sharing the same six fields.
  QELV_ELEMENT_PROCEDURES(CElement)

  // --- accessors ---
  virtual long Category() const { return 'elem'; }
  virtual long Identity() const { return 'elem'; }
  // Unlike PhLocation, which returns a rectangle by value, Location returns a reference to the
  // stored location field.
  virtual const CiRect& Location() const { return location; }
  virtual CiRect PhLocation() const;
  virtual const C2iVector& PhDeltaUpper() const { return phDeltaUpper; }
  virtual const C2iVector& PhDeltaLower() const { return phDeltaLower; }
  virtual CElSystem* Descendency() const;
  virtual CResourceEnv* DescendencyRes() const { return descendancyEnv; }
  virtual long RelativePriority() const { return relativePriority; }
  virtual unsigned char Blitter() const { return blitter; }
  virtual unsigned char BlitterOpt() const { return blitterOpt; }
  virtual unsigned char BlitterDirect() const { return blitterDirect; }
  virtual CPositioner* Positioner() const { return positioner; }
  virtual CElement* Parent() const { return parent; }
  virtual unsigned long Options() const { return options; }
  virtual const C2Vector& Scaling() const { return scaling; }
  virtual const C2Vector& Positioning() const { return positioning; }
  virtual unsigned char Visible() const { return visible; }
  virtual unsigned char Active() const { return active; }
  // The four accessors read state[0] through state[3]. Each value is a signed char, so it lies in
  // the range -128 to 127.
  virtual signed char State0() const { return state[0]; }
  virtual signed char State1() const { return state[1]; }
  virtual signed char State2() const { return state[2]; }
  virtual signed char State3() const { return state[3]; }
  virtual const C2iVector& Origin() const { return origin; }
  virtual const C2Vector& OriginMap() const { return originMap; }
  // This is true when any of the given bits is set. With wants = 0x5, Wanted(kWantsKey |
  // kWantsPointer) gives 1, because 0x5 & 0x6 = 0x4.
  virtual unsigned char Wanted(unsigned long bits) const { return (wants & bits) != 0; }
  virtual unsigned char HitOnButton() const { return hitOnButton; }
  virtual unsigned char HitOnKey() const { return hitOnKey; }
  virtual unsigned char HitOnPointer() const { return hitOnPointer; }
  virtual unsigned char HitOnCustom() const { return hitOnCustom; }
  virtual unsigned char InvisibleBeats() const { return invisibleBeats; }
  virtual unsigned char PhysicalHits() const { return physicalHits; }
  virtual unsigned char ContainerMode() const { return containerMode; }
  // The value comes back through the reference argument, and the long return value is left free
  // for a status.
  virtual long LastSetupId(long& id) const;
  virtual long LastSetupResEnv(CResourceEnv*& env) const;
  virtual CMemBlock* Link() const { return link; }
  // This is not const, because it may change the cached linkTarget.
  virtual long LinkTarget(CElement*& target);
  // These are non-virtual. Changing has no public setter, and WantsMask returns the whole wants
  // word, where Wanted only tests bits.
  unsigned char Changing() const { return changing; }
  unsigned long WantsMask() const { return wants; }

  // --- blitter and blit image ---
  virtual long EnableBlitter(unsigned char update);
  virtual long DisableBlitter(unsigned char update);
  virtual long SetBlitterOpt(unsigned char value, unsigned char update);
  virtual long SetBlitterDirect(unsigned char value, unsigned char update);
  virtual long BlitImage(CImage*& image);
  // The image, the offset and the area are all output arguments that the call fills in.
  virtual long DirectBlitImage(CImage*& image, C2iVector& offset, CiRect& area);
  virtual long ResetBlitImage();

  // --- tree ---
  virtual long AddDescendent(CElement* element, long priority, intptr_t userData, CCFProcedure procedure,
                             const CExSysCreation& creation);
  // This short form is non-virtual. A derived class that overrides the five-argument AddDescendent
  // hides this overload unless it adds a using-declaration.
  long AddDescendent(CElement* element, long priority, intptr_t userData = 0);
  virtual long ConstructDescendents(unsigned char destroyFirst, unsigned char resize);
  virtual long DestroyDescendents();
  // The keys match what was recorded for each descendant: name, class and group come from the
  // creation names, while procedure, priority and user data come from AddDescendent. The dispose
  // and shrink flags are passed to each form.
  virtual long DestroyDescendent(CElement* element, unsigned char dispose, unsigned char shrink);
  virtual long DestroyDescendentByName(const char* key, unsigned char dispose, unsigned char shrink);
  virtual long DestroyDescendentByClass(const char* key, unsigned char dispose, unsigned char shrink);
  virtual long DestroyDescendentByGroup(const char* key, unsigned char dispose, unsigned char shrink);
  virtual long DestroyDescendentByProc(CCFProcedure key, unsigned char dispose, unsigned char shrink);
  virtual long DestroyDescendentByPriority(long key, unsigned char dispose, unsigned char shrink);
  virtual long DestroyDescendentByUserData(intptr_t key, unsigned char dispose, unsigned char shrink);
  // These store the values that LastSetupId and LastSetupResEnv later read back.
  virtual long SetLastSetupId(long id);
  virtual long SetLastSetupResEnv(CResourceEnv* env);

  // --- geometry: screen update after a change ---
  virtual long UpdateAfterChange(const CiRect& oldPhLocation);
  // The list comes back through a pointer reference, which lets this call supply the table. The
  // same list is then the input of UpdatePhDifference, so the two calls form a pair around a
  // change.
  virtual long RememberPhLocations(CDynTable<CiRect>*& list, unsigned char inParent);
  virtual long UpdatePhDifference(CDynTable<CiRect>* list, unsigned char inParent, unsigned char clip);

  // --- priorities ---
  virtual long Priority(long& priority);
  virtual long HighestPriority(long& priority);
  virtual long LowestPriority(long& priority);
  virtual long SetPriority(long priority, unsigned char update);
  virtual long SetHighestPriority(unsigned char update);
  virtual long SetLowestPriority(unsigned char update);
  // This writes relativePriority, the field returned by RelativePriority, whereas SetPriority goes
  // through Priority.
  virtual long SetRelativePriority(long priority, unsigned char update);
  // Every flag and both margins are explicit arguments; the margins are pixel vectors for the
  // top-left and bottom-right edges.
  virtual long ResizeAroundDe(unsigned char physical, unsigned char visibleOnly, unsigned char setDeltas,
                              unsigned char withOwnArea, unsigned char deltasOnly, unsigned char update,
                              const C2iVector& topLeftMargin, const C2iVector& bottomRightMargin);
  // The rectangle (own coordinates) that the element covers completely; 1 when something behind
  // can show through.
  virtual unsigned char Transparent(CiRect& opaque);

  // --- geometry setters ---
  virtual long SetLocation(const CiRect& q, unsigned char update);
  virtual long SetLocation(const C2iVector& topLeft, unsigned char update);
  virtual long SetLocation(unsigned char update);
  virtual long SetLocation_(const CiRect& q, unsigned char update);
  virtual long SetLocation_(const C2iVector& topLeft, unsigned char update);
  virtual long SetLocation_(unsigned char update);
  virtual long SetLocation_d(unsigned long options, const CiRect& q, unsigned char update);
  virtual long SetLocation_d(unsigned long options, const C2iVector& topLeft, unsigned char update);
  virtual long SetLocation_d(unsigned long options, unsigned char update);
  // The protected PhDeltaChanging hook takes the same two vectors and returns 0 unless it is
  // overridden.
  virtual long SetPhDelta(const C2iVector& upper, const C2iVector& lower, unsigned char update);
  virtual long SetOrigin(const C2iVector& value, unsigned char update);
  virtual long SetOriginMap(const C2Vector& value, unsigned char update);
  virtual long SetOptions(unsigned long value, unsigned char update);
  virtual long SetPositioning(const C2Vector& value, unsigned char update);
  virtual long SetScaling(const C2Vector& value, unsigned char update);
  // Three sources for the positioner: by name or by id from a resource environment, or a direct
  // pointer. Each form takes the dispose flag that ResetPositioner also takes.
  virtual long SetPositioner(CResourceEnv& env, const char* name, unsigned char dispose);
  virtual long SetPositioner(CResourceEnv& env, long id, unsigned char dispose);
  virtual long SetPositioner(CPositioner* value, unsigned char dispose);
  // These three are non-virtual and mirror the SetLocation, SetLocation_ and SetLocation_d
  // families with a displacement d in place of a location.
  long OffsetLocation(const C2iVector& d, unsigned char update);
  long OffsetLocation_(const C2iVector& d, unsigned char update);
  long OffsetLocation_d(unsigned long options, const C2iVector& d, unsigned char update);

  // --- visibility, activity, states, flags, links ---
  virtual long Show(unsigned char update);
  virtual long Hide(unsigned char update);
  virtual long Activate(unsigned char update);
  virtual long Deactivate(unsigned char update);
  // All four state setters forward to the private SetState with index 0 to 3, which is the full
  // range of the state array.
  virtual long SetState0(signed char value, unsigned char update) { return SetState(0, value, update); }
  virtual long SetState1(signed char value, unsigned char update) { return SetState(1, value, update); }
  virtual long SetState2(signed char value, unsigned char update) { return SetState(2, value, update); }
  virtual long SetState3(signed char value, unsigned char update) { return SetState(3, value, update); }
  // The on flag chooses whether the given bits are set or cleared in wants.
  virtual long SetWanted(unsigned long bits, unsigned char on);
  // These plain setters write their field directly. They take no update flag and return no status.
  virtual void SetHitOnButton(unsigned char v) { hitOnButton = v; }
  virtual void SetHitOnKey(unsigned char v) { hitOnKey = v; }
  virtual void SetHitOnPointer(unsigned char v) { hitOnPointer = v; }
  virtual void SetHitOnCustom(unsigned char v) { hitOnCustom = v; }
  virtual void SetInvisibleBeats(unsigned char v) { invisibleBeats = v; }
  virtual void SetPhysicalHits(unsigned char v) { physicalHits = v; }
  virtual void SetContainerMode(unsigned char v) { containerMode = v; }
  // A link is stored as a CMemBlock in link, and linkTarget caches the element it resolves to. The
  // resolve flag on the other forms chooses whether to resolve right away.
  virtual long SetLink(CElement* target);
  virtual long SetLink(CResourceEnv& env, const char* name, unsigned long index, unsigned char resolve);
  virtual long SetLink(CResourceEnv& env, long id, unsigned long index, unsigned char resolve);
  virtual long SetLink(const char* path, unsigned char resolve);
  // This clears only the cached target; link itself is kept, so ResolveLink can find the target
  // again.
  virtual void ResetLinkTarget() { linkTarget = nullptr; }
  virtual long ResolveLink();

  // --- coordinates ---
  virtual CiRect LocalPhLocation() const;
  virtual CiRect LocalLocation() const;
  virtual CiRect ParentToLocal(const CiRect& r) const;
  virtual C2iVector ParentToLocal(const C2iVector& p) const;
  virtual CiRect LocalToParent(const CiRect& r) const;
  virtual C2iVector LocalToParent(const C2iVector& p) const;
  // Translate converts between this element's coordinates and those of the other element.
  virtual CiRect Translate(const CiRect& r, const CElement* other) const;
  virtual C2iVector Translate(const C2iVector& p, const CElement* other) const;
  virtual const CElement* Root() const;
  virtual CiRect CorvixDesktopToLocal(const CiRect& r) const;
  virtual C2iVector CorvixDesktopToLocal(const C2iVector& p) const;
  virtual CiRect LocalToCorvixDesktop(const CiRect& r) const;
  virtual C2iVector LocalToCorvixDesktop(const C2iVector& p) const;
  // The stop argument bounds how far up the parent chain the clipping goes. The point forms return
  // whether the point survives the clipping.
  virtual CiRect Clip(const CiRect& r, const CElement* stop) const;
  virtual unsigned char Clip(const C2iVector& p, const CElement* stop) const;
  virtual CiRect ClipPh(const CiRect& r, const CElement* stop) const;
  virtual unsigned char ClipPh(const C2iVector& p, const CElement* stop) const;
  // PointerLoc is non-virtual and takes no arguments.
  C2iVector PointerLoc() const;

  // --- invalidation ---
  virtual long Invalidated(const CiRect& area, unsigned char containers);
  // The forms without an area take only the containers flag. The De forms take an order argument
  // in place of containers.
  virtual long Invalidated(unsigned char containers);
  virtual long Invalidated_(const CiRect& area, unsigned char containers);
  virtual long Invalidated_(unsigned char containers);
  virtual long InvalidatedPr(const CiRect& area, unsigned char containers);
  virtual long InvalidatedDe(const CiRect& area, unsigned char order);
  virtual long InvalidatedDe(unsigned char order);
  virtual long InvalidatedDe_(const CiRect& area, unsigned char order);
  virtual long InvalidatedDe_(unsigned char order);
  virtual long InvalidatedDePr(const CiRect& area, unsigned char order);

  // --- input ---
  virtual long Notification(CCFEntryParms& message, CElement* element);
  // The offer tests report through hit and return a status. The walks report through target,
  // except Heartbeat, which has neither a target nor an event, matching ElementHeartbeatProc.
  virtual long ProButton(unsigned char& hit, const C2iVector& point, CPlatformData& event);
  virtual long ProKey(unsigned char& hit, CPlatformData& event);
  virtual long ProPointer(unsigned char& hit, const C2iVector& point, CPlatformData& event);
  virtual long ProHeartbeat(unsigned char& hit, const C2iVector& point);
  virtual long ProCustom(unsigned char& hit, const C2iVector& point, CCFEntryParms& message);
  virtual long Button(CElement*& target, const C2iVector& point, CPlatformData& event);
  virtual long Key(CElement*& target, CPlatformData& event);
  virtual long Pointer(CElement*& target, const C2iVector& point, CPlatformData& event);
  virtual long Heartbeat(const C2iVector& point);
  virtual long Custom(CElement*& target, const C2iVector& point, CCFEntryParms& message);
  // CustomMsg and TargetMsg take only a message, with no point and no target.
  virtual long CustomMsg(CCFEntryParms& message);
  virtual long TargetMsg(CCFEntryParms& message);

  // --- rendering ---
  virtual long Render(unsigned long layer, CImage* image);
  // RenderAnalysis appends CRendEntry records to the caller's list for the given area, with map as
  // an offset vector.
  virtual long RenderAnalysis(CDynTable<CRendEntry>& list, const CiRect& area, const C2iVector& map);

  // --- resources ---
  long SetupFromRes(CResourceEnv& env, long id, const char* name);
  // The name-only forms pass id 0. CreateFromRes, by contrast, has separate id and name overloads.
  long SetupFromRes(CResourceEnv& env, const char* name) { return SetupFromRes(env, 0, name); }
  // The static form hands back the new element through the reference argument.
  static long CreateFromRes(CElement*& element, CResourceEnv& env, long id);
  static long CreateFromRes(CElement*& element, CResourceEnv& env, const char* name);
  long LinkSymbolReferenceTable(CResourceEnv& env, long id, const char* name);
  long LinkSymbolReferenceTable(CResourceEnv& env, const char* name) { return LinkSymbolReferenceTable(env, 0, name); }
  // Static entry points that act on the class rather than on one element. Initialize and Terminate
  // report through an unsigned char.
  static long RegistryP(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data);
  static unsigned char Initialize();
  static unsigned char Terminate();

  // --- paths ---
  long FindByPathName(const char* path, CElement*& found);
  // Static helpers. MakeLinkPath builds a CMemBlock path from one element to another, which is the
  // same type as the link field. ResolveLink walks such a path from a starting element to the
  // element it names.
  static long MakeLinkPath(CMemBlock*& path, CElement* from, CElement* to);
  static long ResolveLink(CElement* from, const CMemBlock& path, CElement*& found);

 protected:
  // Notices to the element's own custom procedure.
  long Notice(long value, intptr_t par0);
  unsigned char ProInvalid() const;

  // This takes the same dispose flag as the public SetPositioner forms.
  virtual long ResetPositioner(unsigned char dispose);
  virtual long ResetLink();
  virtual long ValidateBlitImage();
  // Two forms: one evaluates a rectangle by itself, the other evaluates it against a reference
  // rectangle.
  virtual CiRect EvaluateLocation(const CiRect& q);
  virtual CiRect EvaluateLocation(const CiRect& q, const CiRect& reference);
  virtual long RefreshDescendencyLocation(unsigned char update);
  virtual long SetupDescendencyResEnv(CResourceEnv& env, const char* file);
  virtual C2iVector OriginMapping(const CiRect& r) const;
  virtual C2iVector OriginMapping() const;
  // These two hooks do nothing and return 0 unless a derived class overrides them.
  virtual long LocationChanging(const CiRect&) { return 0; }
  virtual long PhDeltaChanging(const C2iVector&, const C2iVector&) { return 0; }
  // These protected virtual methods are the per-element bodies behind the public input and render
  // methods, and derived classes can override them.
  virtual long Button_(CElement*& target, const C2iVector& point, CPlatformData& event);
  virtual long Key_(CElement*& target, CPlatformData& event);
  virtual long Pointer_(CElement*& target, const C2iVector& point, CPlatformData& event);
  virtual long Heartbeat_(const C2iVector& point);
  virtual long Custom_(CElement*& target, const C2iVector& point, CCFEntryParms& message);
  virtual long Render_(unsigned long layer, CImage* image);
  // SetParent is protected and virtual, and it takes an update flag.
  virtual long SetParent(CElement* newParent, unsigned char update);

 private:
  // The friends read and write the private fields directly, so any change to these fields has to
  // be checked against CElSystem and CElWalk as well.
  friend class CElSystem;
  friend class CElWalk;

  // The index selects state[index]; valid indices are 0 to 3, the range the four public setters
  // pass.
  long SetState(int index, signed char value, unsigned char update);
  // SetupFromRes, one part of the 'elem' record r each.
  void SetupNamesFromRecord(const unsigned char* r, const char* ownName);
  // Each helper reads one part of the raw record bytes. The helpers that take a resource
  // environment return a status; the others return nothing.
  void SetupGeometryFromRecord(const unsigned char* r);
  void SetupFlagsFromRecord(unsigned long flags);
  long SetupDescendencyFromRecord(CResourceEnv& env, const unsigned char* r);
  long SetupReferencesFromRecord(CResourceEnv& env, CResourceEnv& children, const unsigned char* r,
                                 const CRecordSelf& self);
  long SetupStatesFromRecord(const unsigned char* r);
  long CallSetupProcFromRecord(CResourceEnv& env, CResourceEnv& children, const unsigned char* r,
                               const CRecordSelf& self);
  // InvalidateIfShown takes the same containers flag as the Invalidated forms.
  long InvalidateIfShown(unsigned char containers);
  // The body of SetHighestPriority (step 1) and SetLowestPriority (step -1).
  long SetOutermostPriority(long step, unsigned char update);
  // The flag is passed by reference, so one body can serve any of the unsigned char flag fields,
  // each with its own notice value.
  long SetFlagWithNotice(unsigned char& flag, unsigned char value, long notice);
  // The parent's table comes back through the reference argument.
  long ParentTable(CElSystem*& table) const;
  long SetLocationWithOptions(unsigned long temporaryOptions, const CiRect& q, unsigned char update);
  // This takes the list of remembered physical locations and the previous location.
  long UpdateAfterLocationChange(CDynTable<CiRect>* list, const CiRect& old);
  // The shared body of the five input walks.
  template <class TOffer, class TDescend, class TOwn>
  long Walk(unsigned long selfOnlyBit, CElement** target, TOffer offer, TDescend descend, TOwn own);

  // descendants is the table behind Descendency, and descendancyEnv is the resource environment
  // returned by DescendencyRes.
  CElSystem* descendants;
  CResourceEnv* descendancyEnv;
  long relativePriority;
  // These are written by SetLastSetupId and SetLastSetupResEnv and read back by LastSetupId and
  // LastSetupResEnv.
  long lastSetupId;
  CResourceEnv* lastSetupEnv;
  // blitImage is the image behind BlitImage and ResetBlitImage.
  CImage* blitImage;
  CElement* parent;
  // location is returned by reference from Location. PhLocation is computed and returned by value
  // instead.
  CiRect location;
  unsigned long options;
  C2Vector positioning;
  C2Vector scaling;
  C2iVector origin;
  C2Vector originMap;
  C2iVector phDeltaUpper;
  C2iVector phDeltaLower;
  // positioner is replaced through SetPositioner and cleared through ResetPositioner.
  CPositioner* positioner;
  // link holds the path and linkTarget caches the element it resolves to; ResetLinkTarget clears
  // only the cache.
  CMemBlock* link;
  CElement* linkTarget;
  // These four values are read by State0 to State3 and written only through SetState.
  signed char state[4];
  // wants is a bit set of EWantsMask values, tested by Wanted and changed by SetWanted.
  unsigned long wants;
  // These are the six procedure fields shared by the plain and the typed accessors.
  ElementButtonProc buttonProc;
  ElementKeyProc keyProc;
  ElementPointerProc pointerProc;
  ElementHeartbeatProc heartbeatProc;
  ElementCustomProc customProc;
  ElementRenderProc renderProc;
  // unsigned char flags; any non-zero value counts as set.
  unsigned char visible;
  unsigned char active;
  unsigned char blitter;
  unsigned char blitterOpt;
  unsigned char blitterDirect;
  unsigned char hitOnButton;
  unsigned char hitOnKey;
  unsigned char hitOnPointer;
  unsigned char hitOnCustom;
  unsigned char invisibleBeats;
  unsigned char physicalHits;
  unsigned char containerMode;
  // changing is read by Changing and has no public setter.
  unsigned char changing;
};

// The guard keeps a raw pointer, so the element must outlive it. Copying is deleted so that the
// saved visibility is restored only once.
class QELCORVIXUI_API CElHider : public CBaseObject {
 public:
  CElHider(CElement* element, unsigned char update);
  CElHider(const CElHider&) = delete;
  CElHider& operator=(const CElHider&) = delete;
  ~CElHider() override;
  CElement* Element() const { return element; }
  unsigned char WasVisible() const { return wasVisible; }
  // This changes the saved visibility, so the state at destruction can differ from the state at
  // construction.
  void SetWasVisible(unsigned char v) { wasVisible = v; }

 private:
  CElement* element;
  unsigned char wasVisible;
};

// Unlike CElHider, this guard has no setter for the saved visibility.
class QELCORVIXUI_API CElShower : public CBaseObject {
 public:
  CElShower(CElement* element, unsigned char update);
  CElShower(const CElShower&) = delete;
  CElShower& operator=(const CElShower&) = delete;
  ~CElShower() override;
  CElement* Element() const { return element; }
  unsigned char WasVisible() const { return wasVisible; }

 private:
  CElement* element;
  unsigned char wasVisible;
};

// The guard keeps the earlier direct-blitter flag, and updateAtDestruction is the update flag used
// when the destructor runs.
class QELCORVIXUI_API CElDirect : public CBaseObject {
 public:
  CElDirect(CElement* element, unsigned char update, unsigned char updateAtDestruction);
  CElDirect(const CElDirect&) = delete;
  CElDirect& operator=(const CElDirect&) = delete;
  ~CElDirect() override;
  CElement* Element() const { return element; }
  unsigned char WasDirectBlitter() const { return wasDirect; }
  unsigned char UpdateAtDestruction() const { return updateAtDestruction; }
  // updateAtDestruction can be changed after construction, for example to skip a redraw on exit.
  void SetUpdateAtDestruction(unsigned char v) { updateAtDestruction = v; }

 private:
  CElement* element;
  unsigned char wasDirect;
  unsigned char updateAtDestruction;
};
