#include "platform/render/render_module.h"

#include <memory>

namespace somnia {

namespace {
const bool installed = registerModuleInstaller("render", [](Engine& e) { e.addModule(std::make_unique<RenderModule>(e)); });
}  // namespace

}  // namespace somnia
