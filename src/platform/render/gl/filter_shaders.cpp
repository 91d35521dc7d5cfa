/*
 * Turns each filter type into a shader program and draws an image through it. The constructor
 * joins a shared prelude with each filter's body, compiles the result and stores the uniform
 * locations in the order of the kind's parameter list. For each pass, apply looks up the program
 * by the filter's type name, sends the filter's current values to those locations and draws one
 * triangle over the viewport. Construction, drawing and destruction all need the OpenGL context to
 * be current.
 */
#include "platform/render/gl/filter_shaders.h"

#include <span>

#include "platform/render/camera_filter.h"

namespace somnia::gl {

namespace {

// Placed before every body, so #version opens the joined text, as GLSL demands, and a body must
// not carry its own. hash gives a repeatable value from 0 to 1 for a position; noise blends the
// hashes of the four grid corners around a point, so it varies smoothly. image clamps its
// coordinates to 0..1, which lets bodies shift their lookups past the border without a check of
// their own.
const char* kCommon = R"(#version 330 core
in vec2 vUV;
out vec4 outColor;
uniform sampler2D uImage;
uniform vec2 uResolution;
uniform float uTime;
const float PI = 3.14159265;
float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 image(vec2 uv) { return texture(uImage, clamp(uv, vec2(0.0), vec2(1.0))).rgb; }
float vignetteAt(vec2 uv) { return smoothstep(0.85, 0.25, length(uv - 0.5) * 1.2); }
)";

// Pairs a filter type with its fragment code. The two are joined to the parameter table only by
// comparing strings, so nothing at compile time notices a mismatch.
struct Source {
  // Must equal the kind's type string. It selects the parameter list in the constructor, is the
  // key apply searches for, and names the program in compile and link errors.
  const char* name;
  // Follows kCommon in the joined source. Every uniform for a parameter must be spelled "u_" plus
  // the parameter's name, or its location is -1 and the value is silently dropped. In each body
  // below an intensity of 0 gives back the image's own colours, and alpha is written as 1.
  const char* body;
};

// Each body declares its parameters and writes outColor.
const Source kFilters[] = {
    {"HorrorFilter", R"(
uniform float u_intensity, u_grain, u_vignette, u_flicker, u_speed;
uniform vec4 u_tint;
void main() {
  vec3 c = image(vUV);
  float t = uTime * u_speed;
  vec3 tv = vec3(luma(c)) * u_tint.rgb * 1.1;
  tv += (hash(floor(vUV * uResolution) + floor(t * 24.0) * 17.0) - 0.5) * u_grain;
  tv *= 0.8 + 0.2 * sin(vUV.y * uResolution.y * PI * 0.5);
  tv *= mix(1.0, vignetteAt(vUV), u_vignette);
  tv *= 1.0 - u_flicker * hash(vec2(floor(t * 12.0), 3.0)) * 0.6;
  outColor = vec4(mix(c, tv, clamp(u_intensity, 0.0, 1.0)), 1.0);
})"},
    {"ComicsFilter", R"(
uniform float u_intensity, u_edgeThreshold, u_lineWidth, u_colorLevels;
uniform vec4 u_inkColor;
void main() {
  vec3 c = image(vUV);
  vec2 px = max(u_lineWidth, 0.5) / uResolution;
  float tl = luma(image(vUV + px * vec2(-1, 1))), tc = luma(image(vUV + px * vec2(0, 1))), tr = luma(image(vUV + px * vec2(1, 1)));
  float ml = luma(image(vUV + px * vec2(-1, 0))), mr = luma(image(vUV + px * vec2(1, 0)));
  float bl = luma(image(vUV + px * vec2(-1, -1))), bc = luma(image(vUV + px * vec2(0, -1))), br = luma(image(vUV + px * vec2(1, -1)));
  float gx = tr + 2.0 * mr + br - tl - 2.0 * ml - bl;
  float gy = tl + 2.0 * tc + tr - bl - 2.0 * bc - br;
  // Ink goes on the darker side of an edge only, so that thin light strokes (labels on a dark panel) keep
  // their light core and get outlined instead of drowned.
  float l = luma(c);
  float around = (tl + tc + tr + ml + mr + bl + bc + br) / 8.0;
  float edge = step(u_edgeThreshold, length(vec2(gx, gy))) * step(l, around + 0.02);
  float levels = max(u_colorLevels, 2.0);
  // Brightness in flat steps, the hue kept and its saturation pushed, as in printed colour.
  float stepped = floor(l * (levels - 1.0) + 0.5) / (levels - 1.0);
  vec3 hue = c / max(l, 1e-3);
  vec3 poster = clamp(mix(vec3(1.0), hue, 1.3) * max(stepped, 0.08), 0.0, 1.0);
  vec3 comic = mix(poster, u_inkColor.rgb, edge * u_inkColor.a);
  outColor = vec4(mix(c, comic, clamp(u_intensity, 0.0, 1.0)), 1.0);
})"},
    {"BloodFilter", R"(
uniform float u_intensity, u_coverage, u_dripSpeed;
uniform vec4 u_bloodColor;
void main() {
  vec3 c = image(vUV);
  vec2 p = vUV * vec2(uResolution.x / uResolution.y, 1.0) * 5.0;
  float blot = noise(p) * 0.6 + noise(p * 2.3) * 0.3 + noise(p * 5.1) * 0.1;
  float edgeBias = length(vUV - 0.5) * 0.9;  // splatter gathers at the edges of the view
  float mask = smoothstep(1.0 - u_coverage, 1.05 - u_coverage, blot * 0.7 + edgeBias * 0.6);
  float column = floor(vUV.x * 40.0);
  float drip = step(0.7, hash(vec2(column, 1.0))) * step(1.0 - fract(uTime * u_dripSpeed * (0.5 + hash(vec2(column, 2.0)))), vUV.y * 1.4);
  float m = clamp(max(mask, drip * u_coverage), 0.0, 1.0) * u_intensity;
  vec3 blood = u_bloodColor.rgb * (0.6 + 0.4 * noise(p * 8.0));
  outColor = vec4(mix(c, blood, clamp(m, 0.0, 1.0)), 1.0);
})"},
    {"BloodVisionFilter", R"(
uniform float u_intensity, u_pulseSpeed, u_vignette;
uniform vec4 u_tint;
void main() {
  vec3 c = image(vUV);
  float pulse = 0.5 + 0.5 * sin(uTime * u_pulseSpeed * 2.0 * PI);
  float edge = smoothstep(0.2, 0.75, length(vUV - 0.5)) * u_vignette * (0.65 + 0.35 * pulse);
  vec3 red = mix(c * vec3(1.0, 0.55, 0.55), u_tint.rgb, edge);
  outColor = vec4(mix(c, red, clamp(u_intensity, 0.0, 1.0)), 1.0);
})"},
    {"Distortion3DFilter", R"(
uniform float u_intensity, u_speed, u_waveScale;
void main() {
  float t = uTime * u_speed;
  vec2 wobble = vec2(sin(vUV.y * u_waveScale * 2.0 * PI + t * 2.0), cos(vUV.x * u_waveScale * 2.0 * PI + t * 1.7)) * 0.012 * u_intensity;
  vec3 a = image(vUV + wobble);
  vec3 ghost = image(vUV - wobble * 2.5 + vec2(0.01, 0.0) * u_intensity);
  outColor = vec4(mix(a, (a + ghost) * 0.5 + vec3(0.03, 0.05, 0.08) * u_intensity, clamp(u_intensity, 0.0, 1.0)), 1.0);
})"},
    {"OldMovieFilter", R"(
uniform float u_intensity, u_grain, u_scratches, u_flicker, u_speed;
uniform vec4 u_sepia;
void main() {
  vec3 c = image(vUV);
  float t = floor(uTime * u_speed * 18.0);
  vec3 film = vec3(luma(c)) * u_sepia.rgb * 1.15;
  film += (hash(floor(vUV * uResolution * 0.5) + t * 7.0) - 0.5) * u_grain * 0.5;
  float x = hash(vec2(t, 5.0));
  float line = step(abs(vUV.x - x), 0.0015) * step(hash(vec2(t, 9.0)), u_scratches);
  film = mix(film, vec3(0.95, 0.9, 0.8), line * 0.8);
  film *= 1.0 - u_flicker * 0.35 * hash(vec2(t, 1.0));
  film *= vignetteAt(vUV) * 0.6 + 0.4;
  outColor = vec4(mix(c, film, clamp(u_intensity, 0.0, 1.0)), 1.0);
})"},
    {"FlagDistortionFilter", R"(
uniform float u_intensity, u_speed, u_waves;
void main() {
  float t = uTime * u_speed * 2.0;
  vec2 uv = vUV;
  uv.y += sin(vUV.x * u_waves * 2.0 * PI + t) * 0.03 * u_intensity;
  uv.x += sin(vUV.y * u_waves * PI + t * 0.7) * 0.01 * u_intensity;
  vec3 c = image(uv) * (1.0 + 0.15 * u_intensity * cos(vUV.x * u_waves * 2.0 * PI + t));
  outColor = vec4(c, 1.0);
})"},
    {"AuraFilter", R"(
uniform float u_intensity, u_spread, u_speed;
uniform vec4 u_auraColor;
void main() {
  vec3 c = image(vUV);
  vec3 glow = vec3(0.0);
  for (int i = 0; i < 8; ++i) {
    float a = float(i) * PI / 4.0;
    vec3 s = image(vUV + vec2(cos(a), sin(a)) * u_spread);
    glow += s * smoothstep(0.35, 0.8, luma(s));
  }
  glow *= 0.125 * (0.75 + 0.25 * sin(uTime * u_speed * 2.0 * PI));
  outColor = vec4(c + glow * u_auraColor.rgb * u_intensity * 1.5, 1.0);
})"},
    {"VHSRewindFilter", R"(
uniform float u_intensity, u_speed, u_stripeCount, u_noise;
uniform vec4 u_tint;
void main() {
  float roll = fract(vUV.y * u_stripeCount * 0.25 - uTime * u_speed);
  float band = smoothstep(0.0, 0.08, roll) * smoothstep(0.3, 0.15, roll);
  vec2 uv = vUV + vec2(band * 0.06 * u_intensity + (hash(vec2(floor(vUV.y * uResolution.y), floor(uTime * 30.0))) - 0.5) * 0.01 * u_intensity, 0.0);
  vec3 c = image(uv) * u_tint.rgb;
  c += band * u_noise * hash(floor(vUV * uResolution) + uTime) * 0.8;
  outColor = vec4(mix(image(vUV), c, clamp(u_intensity, 0.0, 1.0)), 1.0);
})"},
    {"VHSFilter", R"(
uniform float u_intensity, u_noise, u_scanlines, u_colorBleed, u_jitter;
void main() {
  float line = floor(vUV.y * uResolution.y);
  float jitter = (hash(vec2(line, floor(uTime * 20.0))) - 0.5) * u_jitter * 0.01;
  float bleed = u_colorBleed * 0.012;
  vec2 uv = vUV + vec2(jitter, 0.0);
  vec3 c = vec3(image(uv + vec2(bleed, 0.0)).r, image(uv).g, image(uv - vec2(bleed, 0.0)).b);
  float track = step(0.985, hash(vec2(floor(vUV.y * 60.0), floor(uTime * 8.0))));
  c += (hash(floor(vUV * uResolution) + uTime * 13.0) - 0.5) * u_noise * (0.3 + track);
  c *= 1.0 - u_scanlines * 0.3 * (0.5 + 0.5 * sin(vUV.y * uResolution.y * PI));
  outColor = vec4(mix(image(vUV), c, clamp(u_intensity, 0.0, 1.0)), 1.0);
})"},
    {"ShieldFilter", R"(
uniform float u_intensity, u_speed, u_distortion;
uniform vec4 u_shieldColor;
void main() {
  float t = uTime * u_speed;
  vec2 p = vUV * vec2(uResolution.x / uResolution.y, 1.0) * 8.0;
  float field = noise(p + vec2(t, -t * 0.6)) * 0.6 + noise(p * 2.0 - t) * 0.4;
  vec2 uv = vUV + (vec2(field) - 0.5) * u_distortion * 0.03;
  vec3 c = image(uv);
  float cells = abs(sin(p.x * PI + t)) * abs(sin(p.y * PI - t));
  float energy = (smoothstep(0.9, 1.0, cells) * 0.6 + field * 0.4 + smoothstep(0.3, 0.7, length(vUV - 0.5)) * 0.5) * u_shieldColor.a;
  outColor = vec4(mix(image(vUV), c + u_shieldColor.rgb * energy, clamp(u_intensity, 0.0, 1.0)), 1.0);
})"},
};

// Built like the filters but with no parameters, so apply can use it for an unknown type without a
// separate drawing path.
const char* kCopy = R"(
void main() { outColor = vec4(image(vUV), 1.0); }
)";

}  // namespace

FilterPrograms::FilterPrograms() {
  // The core profile refuses to draw without a bound vertex array, even though this triangle reads
  // no vertex attributes.
  glGenVertexArrays(1, &emptyVao_);
  // Locations are looked up once here and reused on every draw. They stay valid because a program
  // is never linked again, and moving an Entry hands over the same program id.
  auto make = [](const char* name, const char* body) {
    Entry e;
    e.program = Program(name, kFullScreenVertex, std::string(kCommon) + body);
    e.image = e.program.uniform("uImage");
    e.resolution = e.program.uniform("uResolution");
    e.time = e.program.uniform("uTime");
    return e;
  };
  for (const Source& s : kFilters) {
    Entry e = make(s.name, s.body);
    // Adds locations in the kind's parameter order, so parameters[i] belongs to floats[i] or
    // colors[i]. For HorrorFilter, entry 5 is u_tint and is filled from colors[5]. A uniform the
    // driver has removed as unused still takes its place with -1, which keeps the later entries
    // aligned.
    for (const CameraFilterKind& k : cameraFilterKinds())
      if (std::string_view(k.type) == s.name)
        for (const CameraFilterParameter& p : k.parameters) e.parameters.push_back(e.program.uniform(("u_" + std::string(p.name)).c_str()));
    // Program can only be moved. The moved-from Entry is left with id 0, so its destruction at the
    // end of the loop body does not delete the program now in the map.
    programs_.emplace(s.name, std::move(e));
  }
  copy_ = make("image copy", kCopy);
}

// Only the vertex array is deleted by hand; the programs go with programs_ and copy_, whose
// destructors run straight after this body.
FilterPrograms::~FilterPrograms() { glDeleteVertexArrays(1, &emptyVao_); }

// The names come out in the map's sorted order, AuraFilter first, not in the order of the table.
// The copy program is left out because it is kept apart from the map.
std::vector<std::string> FilterPrograms::names() const {
  std::vector<std::string> out;
  for (auto& [name, e] : programs_) out.push_back(name);
  return out;
}

// The caller binds the target framebuffer and sets the viewport first. The image must not be that
// framebuffer's own colour texture, since reading a texture while drawing into it is undefined, so
// chained filters need to alternate between two buffers. Blending, depth test and scissor stay as
// the caller left them.
void FilterPrograms::apply(const CameraFilter& filter, GLuint image, Vec2 size, float time) {
  auto it = programs_.find(filter.filterName());
  // The copy program uses neither uResolution nor uTime, so those locations are -1 and setting
  // them below does nothing. Its empty parameter list skips the loop.
  const Entry& e = it == programs_.end() ? copy_ : it->second;
  // glUniform calls act on the program in use, so this has to come before any value is set.
  e.program.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, image);
  // A sampler takes the number of the texture unit, not the texture's id; 0 matches GL_TEXTURE0
  // above.
  glUniform1i(e.image, 0);
  setUniform(e.resolution, size);
  // Bodies that step their motion round this value down. OldMovieFilter uses floor(time * speed *
  // 18): at speed 1, time 0.10 gives step 1 and 0.12 gives step 2, and its grain and scratch hold
  // still in between.
  setUniform(e.time, time);
  const auto& params = filter.kind().parameters;
  // The value arrays are public and may have been resized, so each read is checked, and a missing
  // slot falls back to the kind's default.
  for (size_t i = 0; i < e.parameters.size() && i < params.size(); ++i) {
    if (params[i].isColor) setUniform(e.parameters[i], i < filter.colors.size() ? filter.colors[i] : params[i].color);
    else setUniform(e.parameters[i], i < filter.floats.size() ? filter.floats[i] : params[i].value);
  }
  glBindVertexArray(emptyVao_);
  // Three vertices without a buffer: the vertex shader works out each corner from gl_VertexID.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

}  // namespace somnia::gl
