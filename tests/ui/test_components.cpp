#include "ui_fixture.h"

namespace somnia::testing {
SOMNIA_COMPONENT(EventLog);
SOMNIA_COMPONENT(DragLog);
}  // namespace somnia::testing
