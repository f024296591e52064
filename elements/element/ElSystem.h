/*
 * Declares CElSystem, a CExSystem that remembers the element it belongs to. The finders mirror
 * each base search in two forms, with or without a row index passed by reference, and all return
 * matches as CElement. Register_ and Unregister_ override the base hooks so that a row's presence
 * and the element's parent change together.
 */
#pragma once
// CElSystem: the descendant table of one element. Rows {element, procedure, priority, user
// value} stand in ascending priority (sorted lazily); the table owns its elements: freeing it
// unregisters and deletes every child, the highest priority first.
#include "core/runtime/code/ExSystem.h"
#include "elements/qelcorvixui_export.h"

class CElement;

class QELCORVIXUI_API CElSystem : public CExSystem {
 public:
  CElSystem(CElement* host, const CExSysCreation& creation);
  ~CElSystem() override;

  CElement* HostElement() const { return host; }
  unsigned char IsValid() const;

  long Register(CElement* element, long priority, intptr_t userData, CCFProcedure procedure);

  // The indexed forms pass index to the matching CExSystem search by reference. The other forms
  // leave the row position to the base.
  long FindByName(unsigned long& index, const char* key, CElement*& found, unsigned char backwards);
  long FindByClass(unsigned long& index, const char* key, CElement*& found, unsigned char backwards);
  long FindByGroup(unsigned long& index, const char* key, CElement*& found, unsigned char backwards);
  long FindByProc(unsigned long& index, CCFProcedure key, CElement*& found, unsigned char backwards);
  long FindByPriority(unsigned long& index, long key, CElement*& found, unsigned char backwards);
  long FindByUserData(unsigned long& index, intptr_t key, CElement*& found, unsigned char backwards);
  long FindByName(const char* key, CElement*& found, unsigned char backwards);
  long FindByClass(const char* key, CElement*& found, unsigned char backwards);
  long FindByGroup(const char* key, CElement*& found, unsigned char backwards);
  long FindByProc(CCFProcedure key, CElement*& found, unsigned char backwards);
  long FindByPriority(long key, CElement*& found, unsigned char backwards);
  long FindByUserData(intptr_t key, CElement*& found, unsigned char backwards);

  long Element(unsigned long index, CElement*& element);
  long SetElement(unsigned long index, CElement* element, unsigned char dispose);

 protected:
  long Register_(CExObject* object) override;
  long Unregister_(CExObject* object) override;

 private:
  long Searched(long status) const;
  // Found is static because it needs nothing from the table; the finders and Element share it.
  static long Found(long status, CExObject* object, CElement*& found);

  // This is the element whose children the table holds. It is set only by the constructor.
  CElement* host;
};
