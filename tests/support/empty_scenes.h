#pragma once
// A scene source whose scenes are made empty on demand, named after their build-list entry, so that loads
// show as the current scene's name. Each takes `steps` steps of equal progress; `begun` counts the builds.
#include <algorithm>
#include <memory>
#include <string>

#include "platform/core/engine.h"

namespace somnia::testing {

class EmptyScenes : public SceneSource {
 public:
  explicit EmptyScenes(int steps = 1, int* begun = nullptr) : steps_(std::max(1, steps)), begun_(begun) {}
  std::unique_ptr<SceneBuild> begin(Engine&, const BuildScene& entry, int index) override {
    if (begun_) ++*begun_;
    struct Build : SceneBuild {
      std::string name;
      int index = 0, steps = 1, done_ = 0;
      float step() override { return 0.9f * static_cast<float>(++done_) / static_cast<float>(steps); }
      bool done() const override { return done_ >= steps; }
      std::unique_ptr<Scene> take() override { return std::make_unique<Scene>(name, index); }
    };
    auto build = std::make_unique<Build>();
    build->name = entry.name;
    build->index = index;
    build->steps = steps_;
    return build;
  }

 private:
  int steps_;
  int* begun_;
};

}  // namespace somnia::testing
