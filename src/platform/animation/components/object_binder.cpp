/*
 * Turns the animated properties of clips into setter functions on scene objects. resolve finds the
 * target and returns its setter, or an empty one when the object, component or field is missing.
 * Position, scale and float setters write at once, while rotation and colour setters store their
 * channel in a shared Compound and queue it. finishSample applies that queue, so it has to run
 * after each round of setter calls or those values stay unwritten. Queued setters hold the
 * binder's address, so the binder must outlive them.
 */
#include "platform/animation/components/object_binder.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/render/renderer.h"

namespace somnia {

// A pending write of several channels to one target. owner and name form the lookup key, and only
// touched channels take their value from values.
struct ObjectBinder::Compound {
  virtual ~Compound() = default;
  // Writes the touched channels over the target's current value.
  virtual void apply() = 0;
  const void* owner = nullptr;
  std::weak_ptr<LifeToken> ownerLife;  // an address may be reused once its owner is gone
  std::string name;
  float values[4] = {0, 0, 0, 0};
  bool touched[4] = {false, false, false, false};
  bool dirty = false;
  void applyTo(Color& c) const {
    float* parts[4] = {&c.r, &c.g, &c.b, &c.a};
    for (int i = 0; i < 4; ++i)
      if (touched[i]) *parts[i] = values[i];
  }
};

namespace {

// Local Euler angles. Untouched angles come from the last angles written while nothing else has turned the
// object, so that a pitch past 90 degrees is not folded into yaw and roll on the next pass.
struct Rotation final : ObjectBinder::Compound {
  Ref<GameObject> object;
  Quat written{1, 0, 0, 0};
  Vec3 angles{0, 0, 0};
  bool hasWritten = false;
  void apply() override {
    GameObject* o = object.get();
    if (!o) return;
    Transform& t = o->transform();
    // If only pitch has a curve and was written as 100, reading the angles back could give the
    // equivalent 80 with yaw and roll at 180, and the next pitch would be set on top of those. An
    // unchanged quaternion shows that the kept angles still hold.
    Vec3 e = hasWritten && t.localRotation() == written ? angles : t.localEulerAngles();
    for (int c = 0; c < 3; ++c)
      if (touched[c]) e[c] = values[c];
    t.setLocalEulerAngles(e);
    // Read back from the transform, so that the comparison above sets one stored value against
    // another, whatever rounding happened on the way in.
    written = t.localRotation();
    angles = e;
    hasWritten = true;
  }
};

struct MaterialColor final : ObjectBinder::Compound {
  Ref<Renderer> renderer;
  void apply() override {
    Renderer* r = renderer.get();
    if (!r) return;
    Material& m = r->material();  // the renderer's own copy: the shared material never changes
    // Starting from the present colour lets a curve on alpha alone leave r, g and b as they are.
    Color c = m.getColor(name);
    applyTo(c);
    m.setColor(name, c);
  }
};

struct FieldColor final : ObjectBinder::Compound {
  Ref<Component> component;
  const FieldInfo* field = nullptr;
  void apply() override {
    Component* c = component.get();
    if (!c) return;
    applyTo(*static_cast<Color*>(field->access(*c)));
  }
};

int colorChannelOf(std::string_view suffix) {
  if (suffix == "r") return 0;
  if (suffix == "g") return 1;
  if (suffix == "b") return 2;
  if (suffix == "a") return 3;
  return -1;
}

}  // namespace

ObjectBinder::ObjectBinder(GameObject& root) : root_(root) {}
ObjectBinder::~ObjectBinder() = default;

GameObject* ObjectBinder::targetAt(const AnimatedProperty& property) const {
  if (property.path.empty()) return &root_;
  Transform* t = root_.transform().find(property.path);
  return t ? &t->gameObject() : nullptr;
}

ObjectBinder::Compound* ObjectBinder::findCompound(const void* owner, std::string_view name) const {
  // A compound whose owner has died is passed over, because its handle would skip every write. A
  // new owner at the same address gets a fresh one.
  for (const auto& c : compounds_)
    if (c->owner == owner && c->name == name && !c->ownerLife.expired()) return c.get();
  return nullptr;
}

ObjectBinder::Compound& ObjectBinder::addCompound(std::unique_ptr<Compound> compound) {
  // Nothing is erased from compounds_ while the binder lives, since setters may still point at an
  // old entry.
  compounds_.push_back(std::move(compound));
  // The dirty flag lets a compound be queued only once at a time, so this much room means that
  // push_back in a setter does not allocate during sampling.
  dirty_.reserve(compounds_.size());
  return *compounds_.back();
}

FloatSetter ObjectBinder::channelSetter(Compound& compound, int channel) {
  return [this, &compound, channel](float v) {
    compound.values[channel] = v;
    compound.touched[channel] = true;
    // Only the first channel of a pass queues the compound. Three angle setters give one entry and
    // so one write of the rotation.
    if (!compound.dirty) {
      compound.dirty = true;
      dirty_.push_back(&compound);
    }
  };
}

FloatSetter ObjectBinder::resolve(const AnimatedProperty& property) {
  GameObject* target = targetAt(property);
  if (!target) return {};
  const int channel = property.target.channel;
  switch (property.target.kind) {
    case PropertyKind::Position:
      // Unlike angles, these channels do not affect one another, so each can read the vector,
      // change its part and write it back at once.
      return [object = Ref<GameObject>(target), channel](float v) {
        if (GameObject* o = object.get()) {
          Vec3 p = o->transform().localPosition();
          p[channel] = v;
          o->transform().setLocalPosition(p);
        }
      };
    case PropertyKind::Scale:
      return [object = Ref<GameObject>(target), channel](float v) {
        if (GameObject* o = object.get()) {
          Vec3 s = o->transform().localScale();
          s[channel] = v;
          o->transform().setLocalScale(s);
        }
      };
    case PropertyKind::Rotation: {
      // The y and z curves, and later resolves for the same object, find the compound made for x
      // and share its single write.
      Compound* found = findCompound(target, "rotation");
      if (!found) {
        auto rotation = std::make_unique<Rotation>();
        rotation->owner = target;
        rotation->ownerLife = target->lifeToken();
        rotation->name = "rotation";
        rotation->object = target;
        found = &addCompound(std::move(rotation));
      }
      return channelSetter(*found, channel);
    }
    case PropertyKind::MaterialColor: {
      Renderer* renderer = target->getComponent<Renderer>();
      if (!renderer) return {};
      // For material colours target.owner carries the name of the colour property, which keeps two
      // colours of one renderer in separate compounds.
      Compound* found = findCompound(renderer, property.target.owner);
      if (!found) {
        auto color = std::make_unique<MaterialColor>();
        color->owner = renderer;
        color->ownerLife = renderer->lifeToken();
        color->name = property.target.owner;
        color->renderer = renderer;
        found = &addCompound(std::move(color));
      }
      return channelSetter(*found, channel);
    }
    case PropertyKind::Field:
      return fieldSetter(*target, property);
  }
  return {};
}

FloatSetter ObjectBinder::fieldSetter(GameObject& target, const AnimatedProperty& property) {
  Component* component = target.getComponent(property.target.owner);
  if (!component) return {};
  const ComponentType& type = component->type();
  const std::string& fieldName = property.target.field;

  // The codec's identity stands for the field's type and is what makes the cast to float* valid.
  // Fields of other types fall through to the colour case.
  if (const FieldInfo* field = type.findField(fieldName); field && field->codec.get() == &fieldKindOf<float>()) {
    return [component = Ref<Component>(component), field](float v) {
      Component* c = component.get();
      if (!c) return;
      *static_cast<float*>(field->access(*c)) = v;
    };
  }

  // "<field>.r" and the like: one channel of a colour parameter.
  const auto dot = fieldName.rfind('.');
  if (dot == std::string::npos) return {};
  // "tint.g" splits at its last dot into the field "tint" and channel 1, while "tint.x" gives
  // channel -1 and so no setter.
  const int channel = colorChannelOf(std::string_view(fieldName).substr(dot + 1));
  const FieldInfo* field = type.findField(std::string_view(fieldName).substr(0, dot));
  if (channel < 0 || !field || field->codec.get() != &fieldKindOf<Color>()) return {};
  Compound* found = findCompound(component, field->name);
  if (!found) {
    auto color = std::make_unique<FieldColor>();
    color->owner = component;
    color->ownerLife = component->lifeToken();
    color->name = field->name;
    color->component = component;
    color->field = field;
    found = &addCompound(std::move(color));
  }
  return channelSetter(*found, channel);
}

void ObjectBinder::finishSample() {
  // Applying may not add to the list (setters are not called from here), so a plain loop is safe.
  for (Compound* c : dirty_) {
    c->apply();
    // Without this, a channel left out of the next pass would be written again with its old value.
    for (bool& t : c->touched) t = false;
    c->dirty = false;
  }
  dirty_.clear();
}

}  // namespace somnia
