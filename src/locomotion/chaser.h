#pragma once
// Something that hunts the player over the navigation mesh: every `repathInterval` seconds of scaled time
// it sends the NavMeshAgent on its own object to where `target` stands (the player's head, which follows
// the walking body in either gameplay mode). Once the target is within `catchDistance` on the ground plane
// it shows `caught` (the scene's death object) and stops hunting.
//
//   - name: Chaser
//     components:
//       - type: NavMeshAgent
//         speed: 1.1
//       - type: Chaser
//         target: {path: Player/cardB/Head}
//         caught: {ref: caught}
#include "platform/core/registry.h"

namespace somnia {

class NavMeshAgent;

class Chaser : public Component {
 public:
  ObjectRef target;
  ObjectRef caught;
  float catchDistance = 0.8f;
  float repathInterval = 0.25f;

  bool hasCaught() const { return hasCaught_; }

  void update() override;

  static void describe(TypeBuilder<Chaser>& t) {
    t.field("target", &Chaser::target)
        .field("caught", &Chaser::caught)
        .field("catchDistance", &Chaser::catchDistance)
        .field("repathInterval", &Chaser::repathInterval);
  }

 private:
  NavMeshAgent& agent();

  bool hasCaught_ = false;
  float untilRepath_ = 0;
};

}  // namespace somnia
