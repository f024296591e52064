/*
 * Keeps a stack of running watches, linked through the static top and each watch's below pointer:
 * constructing a watch pushes it, and destroying one unlinks it. ElementGone calls Forget on every
 * watch in the stack. CElWalk copies a table's rows into inline storage for up to 16 rows, or into
 * a heap array for more. ElementAt then checks each element again against its owner before handing
 * it out.
 */
#include "elements/element/ElWatch.h"

#include <new>

#include "elements/element/ElSystem.h"
#include "elements/element/Element.h"

CElWatch* CElWatch::top = nullptr;

CElWatch::CElWatch() : below(top) { top = this; }

CElWatch::~CElWatch() {
  // Watches end in the reverse order of their start (they live on the stack of nested walks).
  if (top == this) {
    top = below;
    return;
  }
  // A watch that is not on top is unlinked by finding the watch directly above it and pointing
  // that watch past it.
  for (CElWatch* w = top; w; w = w->below)
    if (w->below == this) {
      w->below = below;
      return;
    }
}

void CElWatch::ElementGone(CElement* element) {
  for (CElWatch* w = top; w; w = w->below) w->Forget(element);
}

CElWalk::CElWalk(CElement* owner) : owner(owner), rows(inlineRows), heapRows(nullptr), count(0) {}

CElWalk::~CElWalk() { delete[] heapRows; }

// For example, 20 rows do not fit the 16 inline slots, so a heap array of 20 is made. If that
// allocation fails, Take returns 0 with count still 0, so nothing is walked.
unsigned char CElWalk::Take(CElSystem* table) {
  unsigned long n = table->Used();
  if (n > kInlineRows) {
    heapRows = new (std::nothrow) CRow[n];
    if (!heapRows) return 0;
    rows = heapRows;
  }
  for (unsigned long i = 0; i < n; ++i) {
    const CExSystemEntry* row = table->Entry(i);
    rows[i].element = static_cast<CElement*>(row->ExObject());
    rows[i].priority = row->Priority();
  }
  count = n;
  return 1;
}

// Returns null if Forget has cleared the row or the owner, or if the element now has another
// parent.
CElement* CElWalk::ElementAt(unsigned long index) const {
  CElement* element = rows[index].element;
  if (!element || !owner || element->Parent() != owner) return nullptr;
  return element;
}

void CElWalk::Forget(CElement* element) {
  // Once the owner is gone, every ElementAt returns null and OwnerAlive reports 0.
  if (element == owner) owner = nullptr;
  for (unsigned long i = 0; i < count; ++i)
    if (rows[i].element == element) rows[i].element = nullptr;
}
