#pragma once
// How each kind of parameter is read from a scene file and written to a state dump. The reading and writing
// live in field_kinds.cpp; this header only names the kinds, so that a component's header stays free of any
// parser or JSON library. Templated kinds (lists, component references, assets, enumerations) are thin
// adapters over non-template kinds there.
//
// A struct of its own becomes a field kind with one specialisation beside it:
//   template <> struct FieldKindOf<MessageCall> { static const FieldKind& get(); };
// and, in its .cpp (which may include "platform/core/field_dump.h"):
//   const FieldKind& FieldKindOf<MessageCall>::get() {
//     static const StructKind<MessageCall> kind("message call", readMessageCall, dumpMessageCall);
//     return kind;
//   }
#include <cstddef>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene_node.h"

namespace somnia {

// A value that does not fit its field; carries the position of the offending node.
class FieldError : public std::runtime_error {
 public:
  FieldError(const std::string& message, const SceneNode& node) : std::runtime_error(message), mark(node.mark()) {}
  FieldError(const std::string& message, SourceMark m) : std::runtime_error(message), mark(m) {}
  SourceMark mark;
};

// What a field needs from the loader: references to objects of the same file, and assets.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  // `node` is {ref: ID} or {path: "A/B"}; throws FieldError when it names nothing.
  virtual GameObject* resolveObject(const SceneNode& node) = 0;
  virtual AssetLibrary& assets() = 0;
};

// A state-dump value; complete (a JSON value) only where "platform/core/field_dump.h" is included.
class DumpValue;

// One kind of field: reads a value of its C++ type (behind `void*`) and writes it to a dump.
class FieldKind {
 public:
  virtual ~FieldKind() = default;
  virtual std::string name() const = 0;  // "float", "list of object", "audio clip", "enum (A, B)", ...
  virtual void read(void* value, const SceneNode& node, FieldContext& ctx) const = 0;
  virtual void dump(const void* value, DumpValue& out) const = 0;
};

// The kind of a C++ field type; specialise `get()` for a struct of your own.
template <class T>
struct FieldKindOf;
template <class T>
const FieldKind& fieldKindOf() {
  return FieldKindOf<T>::get();
}
// Reads one value through its kind (for kinds made of other kinds).
template <class T>
void readField(const SceneNode& node, T& value, FieldContext& ctx) {
  fieldKindOf<T>().read(&value, node, ctx);
}

#define SOMNIA_PLAIN_FIELD_KIND(T) \
  template <>                      \
  struct FieldKindOf<T> {          \
    static const FieldKind& get(); \
  }
SOMNIA_PLAIN_FIELD_KIND(bool);
SOMNIA_PLAIN_FIELD_KIND(int);
SOMNIA_PLAIN_FIELD_KIND(float);
SOMNIA_PLAIN_FIELD_KIND(std::string);
SOMNIA_PLAIN_FIELD_KIND(Color);
SOMNIA_PLAIN_FIELD_KIND(Vec2);
SOMNIA_PLAIN_FIELD_KIND(Vec3);
SOMNIA_PLAIN_FIELD_KIND(Vec4);
SOMNIA_PLAIN_FIELD_KIND(Quat);
SOMNIA_PLAIN_FIELD_KIND(ObjectRef);
#undef SOMNIA_PLAIN_FIELD_KIND

// Helpers for kinds of one's own.
std::string nodeKindName(const SceneNode& node);  // "nothing", "\"text\"", "a list", "a map"
std::string scalarOf(const SceneNode& node, const std::string& expected);
float floatOf(const SceneNode& node);
bool isNullNode(const SceneNode& node);

// A struct kind from two plain functions.
template <class T>
class StructKind final : public FieldKind {
 public:
  using Read = void (*)(const SceneNode&, T&, FieldContext&);
  using Dump = void (*)(const T&, DumpValue&);
  StructKind(std::string name, Read read, Dump dump) : name_(std::move(name)), read_(read), dump_(dump) {}
  std::string name() const override { return name_; }
  void read(void* v, const SceneNode& n, FieldContext& ctx) const override { read_(n, *static_cast<T*>(v), ctx); }
  void dump(const void* v, DumpValue& out) const override { dump_(*static_cast<const T*>(v), out); }

 private:
  std::string name_;
  Read read_;
  Dump dump_;
};

// ---- lists ----
class ListKindBase : public FieldKind {
 public:
  explicit ListKindBase(const FieldKind& item) : item_(item) {}
  std::string name() const override;
  void read(void* list, const SceneNode& node, FieldContext& ctx) const override;
  void dump(const void* list, DumpValue& out) const override;

 protected:
  virtual std::size_t size(const void* list) const = 0;
  virtual void resize(void* list, std::size_t n) const = 0;
  virtual void* item(void* list, std::size_t i) const = 0;
  virtual const void* item(const void* list, std::size_t i) const = 0;

 private:
  const FieldKind& item_;
};

template <class T>
class ListKind final : public ListKindBase {
 public:
  ListKind() : ListKindBase(fieldKindOf<T>()) {}

 protected:
  std::size_t size(const void* l) const override { return static_cast<const List<T>*>(l)->size(); }
  void resize(void* l, std::size_t n) const override {
    static_cast<List<T>*>(l)->clear();
    static_cast<List<T>*>(l)->resize(n);
  }
  void* item(void* l, std::size_t i) const override { return &(*static_cast<List<T>*>(l))[i]; }
  const void* item(const void* l, std::size_t i) const override { return &(*static_cast<const List<T>*>(l))[i]; }
};

template <class T>
struct FieldKindOf<List<T>> {
  static const FieldKind& get() {
    static const ListKind<T> kind;
    return kind;
  }
};

// ---- component references: {ref: ID} or {path: "A/B"}, optionally with {component: TypeName} ----
class ComponentRefKindBase : public FieldKind {
 public:
  std::string name() const override { return "component reference"; }
  void read(void* ref, const SceneNode& node, FieldContext& ctx) const override;
  void dump(const void* ref, DumpValue& out) const override;

 protected:
  virtual const std::type_info& wanted() const = 0;
  virtual bool fits(Component* c) const = 0;
  virtual void set(void* ref, Component* c) const = 0;
  virtual Component* get(const void* ref) const = 0;
};

template <class T>
class ComponentRefKind final : public ComponentRefKindBase {
 protected:
  const std::type_info& wanted() const override { return typeid(T); }
  bool fits(Component* c) const override { return dynamic_cast<T*>(c) != nullptr; }
  void set(void* r, Component* c) const override { *static_cast<Ref<T>*>(r) = c ? dynamic_cast<T*>(c) : nullptr; }
  Component* get(const void* r) const override { return static_cast<const Ref<T>*>(r)->get(); }
};

template <class T>
  requires std::is_base_of_v<Component, T>
struct FieldKindOf<Ref<T>> {
  static const FieldKind& get() {
    static const ComponentRefKind<T> kind;
    return kind;
  }
};

// ---- assets, by path under the content folder ----
class AssetKindBase : public FieldKind {
 public:
  explicit AssetKindBase(const char* kind) : kind_(kind) {}
  std::string name() const override { return kind_; }
  void read(void* asset, const SceneNode& node, FieldContext& ctx) const override;
  void dump(const void* asset, DumpValue& out) const override;

 protected:
  virtual void clear(void* asset) const = 0;
  virtual void load(void* asset, AssetLibrary& assets, const std::string& path) const = 0;
  virtual const std::string* path(const void* asset) const = 0;  // null when empty

 private:
  const char* kind_;
};

template <class T>
class AssetKind final : public AssetKindBase {
 public:
  AssetKind() : AssetKindBase(T::kAssetKind) {}

 protected:
  void clear(void* a) const override { *static_cast<Asset<T>*>(a) = {}; }
  void load(void* a, AssetLibrary& assets, const std::string& p) const override {
    *static_cast<Asset<T>*>(a) = assets.template load<T>(p);
  }
  const std::string* path(const void* a) const override {
    auto& asset = *static_cast<const Asset<T>*>(a);
    return asset ? &asset.path() : nullptr;
  }
};

template <class T>
struct FieldKindOf<Asset<T>> {
  static const FieldKind& get() {
    static const AssetKind<T> kind;
    return kind;
  }
};

// ---- enumerations, written by name ----
class EnumKindBase : public FieldKind {
 public:
  explicit EnumKindBase(std::vector<std::pair<std::string, long long>> labels) : labels_(std::move(labels)) {}
  std::string name() const override;
  void read(void* value, const SceneNode& node, FieldContext& ctx) const override;
  void dump(const void* value, DumpValue& out) const override;

 protected:
  virtual long long get(const void* value) const = 0;
  virtual void set(void* value, long long v) const = 0;

 private:
  std::vector<std::pair<std::string, long long>> labels_;
};

template <class E>
class EnumKind final : public EnumKindBase {
 public:
  explicit EnumKind(const std::vector<std::pair<const char*, E>>& names) : EnumKindBase(labelsOf(names)) {}

 protected:
  long long get(const void* v) const override { return static_cast<long long>(*static_cast<const E*>(v)); }
  void set(void* v, long long x) const override { *static_cast<E*>(v) = static_cast<E>(x); }

 private:
  static std::vector<std::pair<std::string, long long>> labelsOf(const std::vector<std::pair<const char*, E>>& names) {
    std::vector<std::pair<std::string, long long>> out;
    for (auto& [label, value] : names) out.emplace_back(label, static_cast<long long>(value));
    return out;
  }
};

}  // namespace somnia
