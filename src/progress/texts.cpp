/*
 * Finds an object's TextMesh and turns its absence into an EngineFailure naming the object's path,
 * sparing callers a null check.
 */
#include "progress/texts.h"

#include "platform/core/object.h"
#include "platform/render/text_mesh.h"

namespace somnia {

TextMesh& textMeshOn(const GameObject& object) {
  TextMesh* text = object.getComponent<TextMesh>();
  if (!text) throw EngineFailure("object \"" + object.path() + "\" has no TextMesh to show the text on");
  return *text;
}

}  // namespace somnia
