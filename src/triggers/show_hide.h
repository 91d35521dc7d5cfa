#pragma once
// Showing and hiding lists of scene objects, as the scripted-event components do it: in list order, and an
// empty entry (or one whose object is gone) is skipped.
#include "platform/core/object.h"

namespace somnia {

inline void setAllActive(const List<ObjectRef>& objects, bool active) {
  for (const ObjectRef& o : objects)
    if (GameObject* g = o.get()) g->setActive(active);
}
inline void showAll(const List<ObjectRef>& objects) { setAllActive(objects, true); }
inline void hideAll(const List<ObjectRef>& objects) { setAllActive(objects, false); }

}  // namespace somnia
