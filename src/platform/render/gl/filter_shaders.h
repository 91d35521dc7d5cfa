#pragma once
// The camera filters as image passes: one fragment program per filter type, reading the filter's parameters
// as uniforms named "u_" + parameter name (floats, or vec4 for colours), plus the image, its size in pixels
// and the clock.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gl/gl_objects.h"

namespace somnia {
class CameraFilter;
}

namespace somnia::gl {

class FilterPrograms {
 public:
  // Compiles every known filter; throws GlError.
  FilterPrograms();
  ~FilterPrograms();
  FilterPrograms(const FilterPrograms&) = delete;
  FilterPrograms& operator=(const FilterPrograms&) = delete;
  // Draws `filter` over the bound framebuffer's viewport, reading `image`. Unknown filter types draw the
  // image unchanged.
  void apply(const CameraFilter& filter, GLuint image, Vec2 size, float time);
  // The filter types that have a program, for documentation and tests.
  std::vector<std::string> names() const;

 private:
  struct Entry {
    Program program;
    GLint image, resolution, time;
    std::vector<GLint> parameters;  // by the kind's parameter index
  };
  std::map<std::string, Entry, std::less<>> programs_;
  Entry copy_;
  GLuint emptyVao_ = 0;
};

}  // namespace somnia::gl
