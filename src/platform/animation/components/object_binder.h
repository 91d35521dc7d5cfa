#pragma once
// Connects clips to a scene object and its children: the binder behind the Animation and Animator components.
//
// What a curve's property reaches, on the object at the curve's path below the animated object:
//   position.x/y/z, rotation.x/y/z (local Euler degrees), scale.x/y/z   its transform
//   material.<Property>.r/g/b/a                                          its renderer's own material
//   <Type>.<field>, <Type>.<field>.r/g/b/a                               a float or colour parameter of its
//                                                                        first component of that type
// Rotations and colours are written once per sampling pass, from all their animated channels. Setters hold
// safe handles: a target destroyed later is skipped.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/animation/clip.h"
#include "platform/core/object.h"

namespace somnia {

class ObjectBinder : public AnimationBinder {
 public:
  explicit ObjectBinder(GameObject& root);
  ~ObjectBinder() override;
  ObjectBinder(const ObjectBinder&) = delete;
  ObjectBinder& operator=(const ObjectBinder&) = delete;

  FloatSetter resolve(const AnimatedProperty& property) override;
  void finishSample() override;

  // Several channels written together (three angles, four colour channels).
  struct Compound;

 private:
  GameObject* targetAt(const AnimatedProperty& property) const;
  Compound* findCompound(const void* owner, std::string_view name) const;
  Compound& addCompound(std::unique_ptr<Compound> compound);
  FloatSetter channelSetter(Compound& compound, int channel);
  FloatSetter fieldSetter(GameObject& target, const AnimatedProperty& property);

  GameObject& root_;
  std::vector<std::unique_ptr<Compound>> compounds_;  // stable addresses: setters point at them
  std::vector<Compound*> dirty_;
};

}  // namespace somnia
