#pragma once
// Walks over element tables call handlers that may delete or add elements. A walk registers a
// watch while it runs; the destructor of every element tells the running watches, which then
// drop the element, so that no walk touches an element that is gone.
//  CElWatch: the list of running watches (one thread, so a plain stack).
//  CElWalk:  a snapshot of one element's descendant rows {element, priority}, taken when the
//            walk starts; an element is offered only while it is alive and still a child.
#include "core/runtime/memory/BaseRecord.h"
#include "core/runtime/memory/DynTable.h"
#include "elements/qelcorvixui_export.h"

class CElement;
class CElSystem;

class QELCORVIXUI_API CElWatch {
 public:
  CElWatch();
  CElWatch(const CElWatch&) = delete;
  CElWatch& operator=(const CElWatch&) = delete;
  virtual ~CElWatch();

  // Called by the destructor of every element.
  static void ElementGone(CElement* element);

 protected:
  virtual void Forget(CElement* element) = 0;

 private:
  static CElWatch* top;
  CElWatch* below;
};

class CElWalk : public CElWatch {
 public:
  explicit CElWalk(CElement* owner);
  ~CElWalk() override;

  // Copies the rows of the owner's table; 0 when the copy cannot be made.
  unsigned char Take(CElSystem* table);
  unsigned long Count() const { return count; }
  long PriorityAt(unsigned long index) const { return rows[index].priority; }
  // The element of the row, or null when it was deleted or left the owner meanwhile.
  CElement* ElementAt(unsigned long index) const;
  unsigned char OwnerAlive() const { return owner != nullptr; }

 protected:
  void Forget(CElement* element) override;

 private:
  struct CRow {
    CElement* element;
    long priority;
  };
  enum { kInlineRows = 16 };

  CElement* owner;
  CRow inlineRows[kInlineRows];
  CRow* rows;
  CRow* heapRows;
  unsigned long count;
};
