/*
 * Turns SDL events and polled controller state into the engine's input for one frame. handle()
 * records keys, mouse, fingers and accelerometer readings as they arrive; fill() joins them with
 * the controllers' sticks and buttons, which it polls, and writes the result. Mouse movement adds
 * up between fills and each fill clears it, so a frame's events have to be handled before its
 * fill(). Head yaw and pitch are shared: mouse look turns them in handle() and the right stick in
 * fill().
 */
#include "platform/input/device_input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/services.h"

namespace somnia {

namespace {
constexpr float kStickDeadZone = 0.2f;
float stick(SDL_GameController* c, SDL_GameControllerAxis axis) {
  // A raw 6000 gives 0.18 and becomes 0, while 7000 gives 0.21 and passes unscaled, so the output
  // jumps at the edge of the dead zone. The clamp is for -32768, which divides to just below -1.
  float v = SDL_GameControllerGetAxis(c, axis) / 32767.0f;
  return std::abs(v) < kStickDeadZone ? 0.0f : std::clamp(v, -1.0f, 1.0f);
}
}  // namespace

// Upright at rest in portrait, SDL reads (0, 9.8, 0), which becomes (0, -1, 0). With the right
// side up it reads (9.8, 0, 0), so g is (-1, 0) and the Landscape case turns it into (0, -1)
// again. Unknown is treated as portrait.
Vec3 engineAcceleration(Vec3 r, ScreenOrientation o) {
  Vec3 g = -r / static_cast<float>(SDL_STANDARD_GRAVITY);  // the pull of gravity, not the reaction to it
  Vec2 screen{g.x, g.y};                                   // the device's x and y seen on the screen as held
  switch (o) {
    case ScreenOrientation::Landscape: screen = {-g.y, g.x}; break;  // the device's right side up
    case ScreenOrientation::LandscapeFlipped: screen = {g.y, -g.x}; break;
    case ScreenOrientation::PortraitFlipped: screen = {-g.x, -g.y}; break;
    default: break;
  }
  return {screen.x, screen.y, -g.z};
}

DeviceInput::DeviceInput() {
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) openController(i);
  for (int i = 0; i < SDL_NumSensors(); ++i) openSensor(i);
}

DeviceInput::~DeviceInput() {
  for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  for (void* s : sensors_) SDL_SensorClose(static_cast<SDL_Sensor*>(s));
  if (mouseLook_) SDL_SetRelativeMouseMode(SDL_FALSE);
}

void DeviceInput::openController(int index) {
  if (!SDL_IsGameController(index)) return;
  SDL_GameController* c = SDL_GameControllerOpen(index);
  if (!c) return;
  // Listing a controller twice would count its sticks twice in fill().
  for (void* known : controllers_)
    if (known == c) return;
  controllers_.push_back(c);
  if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL) && SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE) == 0)
    ++accelerometerControllers_;
}

void DeviceInput::openSensor(int index) {
  if (SDL_SensorGetDeviceType(index) != SDL_SENSOR_ACCEL) return;
  if (SDL_Sensor* s = SDL_SensorOpen(index)) sensors_.push_back(s);
}

void DeviceInput::setScreen(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight) {
  // The minimum of 1 and the fallback scale of 1 cover a window reported with no size. A 2880
  // pixel drawable in a 1440 unit window gives scale 2, so a mouse at x = 100 is stored as 200.
  width_ = std::max(drawableWidth, 1);
  height_ = std::max(drawableHeight, 1);
  scaleX_ = windowWidth > 0 ? static_cast<float>(width_) / static_cast<float>(windowWidth) : 1.0f;
  scaleY_ = windowHeight > 0 ? static_cast<float>(height_) / static_cast<float>(windowHeight) : 1.0f;
}

void DeviceInput::setMouseLook(bool on) {
  mouseLook_ = on;
  SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

bool DeviceInput::key(int scancode) const {
  auto it = keys_.find(scancode);
  return it != keys_.end() && it->second;
}

bool DeviceInput::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      keys_[e.key.keysym.scancode] = down;
      // The key's state is stored before this test, so fill() sees every key, while the front
      // end's own keys act once per press and not on auto-repeat.
      if (!down || e.key.repeat) return false;
      if (e.key.keysym.scancode == SDL_SCANCODE_R) {
        recentre();
        return true;
      }
      if (e.key.keysym.scancode == SDL_SCANCODE_T) {
        setStepping(!stepping_);
        return true;
      }
      if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE && mouseLook_) {
        setMouseLook(false);
        return true;
      }
      return false;
    }
    case SDL_MOUSEMOTION:
      // SDL also makes mouse events out of touches; the finger events already cover those.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      mouse_ = {static_cast<float>(e.motion.x) * scaleX_, static_cast<float>(e.motion.y) * scaleY_};
      mouseDelta_ += Vec2(static_cast<float>(e.motion.xrel) * scaleX_, static_cast<float>(e.motion.yrel) * scaleY_);
      if (mouseLook_) {
        // With the default sensitivity, 100 window units to the right turn the head by 15 degrees.
        yaw_ = wrapDegrees360(yaw_ + static_cast<float>(e.motion.xrel) * mouseSensitivity);
        pitch_ = std::clamp(pitch_ + static_cast<float>(e.motion.yrel) * mouseSensitivity, -89.0f, 89.0f);
      }
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      if (e.button.button == SDL_BUTTON_LEFT) mouseLeft_ = e.type == SDL_MOUSEBUTTONDOWN;
      mouse_ = {static_cast<float>(e.button.x) * scaleX_, static_cast<float>(e.button.y) * scaleY_};
      return false;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION: {
      // New fingers go to the end, so the front one is the finger that has been down longest.
      // fill() uses it as the pointer, and when it lifts the next one takes over.
      auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == e.tfinger.fingerId; });
      if (it == fingers_.end()) fingers_.push_back({e.tfinger.fingerId, {e.tfinger.x, e.tfinger.y}});
      else it->position = {e.tfinger.x, e.tfinger.y};
      return false;
    }
    case SDL_FINGERUP:
      std::erase_if(fingers_, [&](const Finger& f) { return f.id == e.tfinger.fingerId; });
      return false;
    case SDL_CONTROLLERDEVICEADDED:
      openController(e.cdevice.which);
      return false;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (size_t i = 0; i < controllers_.size(); ++i) {
        auto* c = static_cast<SDL_GameController*>(controllers_[i]);
        // For a removal, which is an instance id; for an added device it is an index, as
        // openController() expects.
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == e.cdevice.which) {
          SDL_GameControllerClose(c);
          controllers_.erase(controllers_.begin() + static_cast<long>(i));
          break;
        }
      }
      return false;
    case SDL_SENSORUPDATE:
    case SDL_CONTROLLERSENSORUPDATE: {
      const float* d = e.type == SDL_SENSORUPDATE ? e.sensor.data : e.csensor.data;
      // Controllers can report a gyroscope too. Device sensors need no such test because
      // openSensor() opens accelerometers alone.
      if (e.type == SDL_CONTROLLERSENSORUPDATE && e.csensor.sensor != SDL_SENSOR_ACCEL) return false;
      // A phone turns with its screen; a controller is held in front of the player.
      const auto orientation = e.type == SDL_SENSORUPDATE ? static_cast<ScreenOrientation>(SDL_GetDisplayOrientation(0))
                                                          : ScreenOrientation::Portrait;
      acceleration_ = engineAcceleration({d[0], d[1], d[2]}, orientation);
      haveReading_ = true;
      return false;
    }
    default:
      return false;
  }
}

void DeviceInput::fill(Input& input, float dt) {
  float horizontal = 0, vertical = 0, lookX = 0, lookY = 0;
  bool south = false;
  for (void* p : controllers_) {
    auto* c = static_cast<SDL_GameController*>(p);
    horizontal += stick(c, SDL_CONTROLLER_AXIS_LEFTX);
    vertical -= stick(c, SDL_CONTROLLER_AXIS_LEFTY);
    lookX += stick(c, SDL_CONTROLLER_AXIS_RIGHTX);
    lookY += stick(c, SDL_CONTROLLER_AXIS_RIGHTY);
    south = south || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A);
  }
  if (key(SDL_SCANCODE_D) || key(SDL_SCANCODE_RIGHT)) horizontal += 1;
  if (key(SDL_SCANCODE_A) || key(SDL_SCANCODE_LEFT)) horizontal -= 1;
  if (key(SDL_SCANCODE_W) || key(SDL_SCANCODE_UP)) vertical += 1;
  if (key(SDL_SCANCODE_S) || key(SDL_SCANCODE_DOWN)) vertical -= 1;
  // Sources add up before the clamp: a stick at 0.5 with D held makes 1.5 and gives 1, and A with
  // D cancel out.
  input.setAxis("Horizontal", std::clamp(horizontal, -1.0f, 1.0f));
  input.setAxis("Vertical", std::clamp(vertical, -1.0f, 1.0f));
  input.setAxis("Mouse X", mouseDelta_.x * 0.1f);
  input.setAxis("Mouse Y", -mouseDelta_.y * 0.1f);
  mouseDelta_ = {0, 0};

  const bool touching = !fingers_.empty();
  const bool fire = mouseLeft_ || touching || south || key(SDL_SCANCODE_SPACE) || key(SDL_SCANCODE_RETURN) || key(SDL_SCANCODE_KP_ENTER);
  input.setButtonHeld("Fire1", fire);
  input.setPointerHeld(mouseLeft_ || touching);
  Vec2 pointer = mouse_;
  if (touching) pointer = fingers_.front().position * Vec2(static_cast<float>(width_), static_cast<float>(height_));
  else if (mouseLook_) pointer = {static_cast<float>(width_) / 2, static_cast<float>(height_) / 2};
  // SDL counts y from the top and the engine from the bottom: y = 100 on a 720 pixel screen
  // becomes 620.
  input.setPointerPosition({pointer.x, static_cast<float>(height_) - pointer.y});

  if (lookX != 0 || lookY != 0) {
    // At full deflection and a dt of 1/60 s, the default speed turns the head by 2 degrees.
    yaw_ = wrapDegrees360(yaw_ + lookX * stickTurnSpeed * dt);
    pitch_ = std::clamp(pitch_ + lookY * stickTurnSpeed * dt, -89.0f, 89.0f);
  }
  input.setHeadRotation(quatFromEuler({pitch_, yaw_, 0}));

  Vec3 a = haveReading_ ? acceleration_ : Vec3(0, -1, 0);
  // The bob replaces a real reading while it is on. It starts at -1 g, reaches -0.55 after 0.125 s
  // and -1.45 after 0.375 s.
  if (stepping_) {
    stepTime_ += dt;
    a = {0, -1.0f + 0.45f * static_cast<float>(std::sin(2.0 * M_PI * 2.0 * stepTime_)), 0};
  }
  input.setAcceleration(a);
}

}  // namespace somnia
