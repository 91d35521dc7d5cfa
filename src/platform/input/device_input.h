#pragma once
// The window's devices as the engine's input: keyboard and mouse, game controllers, touch, and the
// accelerometer. SDL events go in through handle(); fill() writes the frame's state into Input.
//
//   "Fire1"                 left mouse button, space, enter, a touch, a controller's south button
//   "Horizontal"/"Vertical" A/D and W/S, the arrow keys, a controller's left stick (up is +1)
//   "Mouse X"/"Mouse Y"     mouse movement this frame (0.1 per pixel, up is +)
//   pointer                 the mouse or the first finger (pixels from the bottom left); the screen's centre
//                           while the mouse drives the head
//   head rotation           mouse look (while captured) and a controller's right stick; R recentres
//   acceleration            the device's accelerometer in g (SDL's sensor), turned with the screen so that y is
//                           the screen's up (about -1 g at rest in a headset), else -1 g on y; T plays a
//                           stepping-in-place bob (+-0.45 g at 2 Hz, past the walking filters' limits of -0.7 and
//                           -1.3 g) so walking in place can be tried
#include <map>
#include <vector>

#include "platform/core/math.h"

union SDL_Event;

namespace somnia {

class Input;

// The screen's orientation as SDL reports it (SDL_DisplayOrientation values).
enum class ScreenOrientation { Unknown = 0, Landscape = 1, LandscapeFlipped = 2, Portrait = 3, PortraitFlipped = 4 };
// An accelerometer reading of SDL (m/s^2 pointing away from the earth, in the device's portrait axes: x right,
// y up, z out of the screen) as the engine's acceleration: gravity in g, in the screen's axes as it is held
// (x right, y up, z into the screen).
Vec3 engineAcceleration(Vec3 sdlReading, ScreenOrientation orientation);

class DeviceInput {
 public:
  // Opens the controllers and accelerometers SDL can see now (and later ones as they are plugged in).
  // SDL's video subsystem must be running; the game-controller and sensor subsystems are started here.
  DeviceInput();
  ~DeviceInput();
  DeviceInput(const DeviceInput&) = delete;
  DeviceInput& operator=(const DeviceInput&) = delete;

  // The drawable size in pixels and the window's size in SDL's window units (they differ on HiDPI screens).
  void setScreen(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight);
  // Returns true when the event was the front end's own key (recentre, stepping, mouse capture).
  bool handle(const SDL_Event& event);
  // Writes this frame's buttons, axes, pointer, head rotation and acceleration.
  void fill(Input& input, float deltaTime);

  // Mouse look: while on, relative mouse motion turns the head and the pointer rests at the centre.
  void setMouseLook(bool on);
  bool mouseLook() const { return mouseLook_; }
  void recentre() { yaw_ = pitch_ = 0; }
  bool stepping() const { return stepping_; }
  void setStepping(bool on) { stepping_ = on; stepTime_ = 0; }
  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }
  float mouseSensitivity = 0.15f;  // degrees per pixel
  float stickTurnSpeed = 120.0f;   // degrees per second at full deflection
  bool hasAccelerometer() const { return !sensors_.empty() || accelerometerControllers_ > 0; }

 private:
  bool key(int scancode) const;
  void openController(int deviceIndex);
  void openSensor(int deviceIndex);

  std::map<int, bool> keys_;
  bool mouseLeft_ = false;
  Vec2 mouse_{0, 0};       // drawable pixels from the top left
  Vec2 mouseDelta_{0, 0};  // pixels since the last fill
  struct Finger {
    long long id;
    Vec2 position;  // 0..1 from the top left
  };
  std::vector<Finger> fingers_;
  std::vector<void*> controllers_;
  std::vector<void*> sensors_;
  int accelerometerControllers_ = 0;
  Vec3 acceleration_{0, -1, 0};
  bool haveReading_ = false;
  bool mouseLook_ = false;
  bool stepping_ = false;
  double stepTime_ = 0;
  float yaw_ = 0, pitch_ = 0;
  int width_ = 1280, height_ = 720;
  float scaleX_ = 1, scaleY_ = 1;
};

}  // namespace somnia
