/*
 * Drives small per-frame presentation effects and puts baked light maps back on a scene's
 * renderers. The fades, the frame-rate watchdog and the sway each keep their own state between
 * updates and advance it by the frame's delta time, so the material fade and the sway rely on the
 * colour or position recorded in start. Light-map data goes another way: the registered loader
 * turns a YAML file into two parallel lists, and the manager's awake copies them by index onto its
 * renderers.
 */
#include "effects/presentation.h"

#include <algorithm>
#include <yaml-cpp/yaml.h>

#include "platform/animation/components/animation_component.h"
#include "platform/core/content_files.h"
#include "platform/core/numbers.h"
#include "platform/core/safe_text.h"
#include "platform/core/yaml_text.h"
#include "platform/render/render_module.h"
#include "platform/ui/graphics.h"

namespace somnia {

// --- material fades ---

const MaterialFade::Row MaterialFade::kRows[2] = {{"fade_velk", -1}, {"fade_out_velk", +1}};

// Looks the renderer up on each call, so a fade reports a missing one by exception in start as
// well as in update.
Material& MaterialFade::material() {
  Renderer* renderer = gameObject().getComponent<Renderer>();
  if (!renderer) throw MissingReference("Renderer on " + gameObject().path());
  return renderer->material();  // the renderer's own instance
}

void MaterialFade::start() {
  Material& m = material();
  matCol = m.color();
  // Only the fade towards opaque resets alpha. The other direction starts from the alpha the
  // material already has, so a half-clear material finishes in half the time.
  if (row_.direction > 0) m.setColor({matCol.r, matCol.g, matCol.b, 0});
}

void MaterialFade::update() {
  if (isDone) return;
  Material& m = material();
  float seconds = fadeSpeed == 0 ? 1.0f : static_cast<float>(fadeSpeed);
  // Alpha continues from the material's current value while red, green and blue come from the
  // recorded colour. With fadeSpeed 3 and a 0.03 s frame, alpha moves by 0.01.
  alfa = m.color().a + row_.direction * engine().time().deltaTime / seconds;
  newColor = {matCol.r, matCol.g, matCol.b, alfa};
  m.setColor(newColor);
  isDone = row_.direction < 0 ? alfa <= 0 : alfa >= 1;
}

// --- UIFade ---

void UIFade::start() { Canvas_Group = gameObject().getComponent<CanvasGroup>(); }

void UIFade::update() {
  CanvasGroup& group = *Canvas_Group;
  float dt = engine().time().deltaTime;
  float alpha = group.alpha;
  // With both flags set the two steps cancel out and alpha stays put.
  if (TextIn) alpha += dt;
  if (TextOut) alpha -= dt;
  // The flags stay set after a fade ends, so this clamp is what holds alpha at 0 or 1.
  group.alpha = std::clamp(alpha, 0.0f, 1.0f);
}

// --- anti_aliase_stop ---

void anti_aliase_stop::update() {
  if (hasFailed) return;
  ++frameCount;
  timeElapsed += engine().time().deltaTime;
  // The frame that completes the interval is counted in it. With the defaults, fewer than 12
  // frames in half a second, roughly 24 per second, is a failed interval.
  if (timeElapsed >= IntervalSeconds) {
    timeElapsed = 0;
    // One interval on target clears the count, so only an unbroken run of slow ones leads to the
    // downgrade: four by default, about two seconds.
    failCount = frameCount < TargetFramesPerInterval ? failCount + 1 : 0;
    frameCount = 0;
  }
  if (failCount == ConsecutiveIntervalsFailedThreshold) {
    hasFailed = true;
    QualitySettings& quality = engine().module<RenderModule>()->quality();
    quality.setMasterTextureLimit(1);
    quality.setAntiAliasing(0);
  }
}

// --- animSpeed ---

void animSpeed::start() {
  Animation* animation = gameObject().getComponent<Animation>();
  if (!animation) throw MissingReference("Animation on " + gameObject().path());
  animation->state(clipName).setSpeed(s);
}

// --- SwayWeapon ---

void SwayWeapon::update() {
  const Input& input = engine().input();
  float x = input.getAxis("Mouse X"), y = input.getAxis("Mouse Y");
  float dt = engine().time().deltaTime;
  // The offset opposes the pointer. With the defaults, a movement of 1 gives -0.02, and a movement
  // of 2 gives -0.04, which is held at -0.03.
  float offsetX = std::clamp(-x * amount, -maxAmount, maxAmount);
  float offsetY = std::clamp(-y * amount, -maxAmount, maxAmount);
  Vec3 target{def.x + offsetX, def.y + offsetY, def.z};
  // The blend closes a share of the remaining gap, 6% for a 0.02 s frame at Smooth 3. The cap at 1
  // keeps a long frame from overshooting the target.
  transform().setLocalPosition(glm::mix(transform().localPosition(), target, std::min(dt * Smooth, 1.0f)));
  // A still pointer gives a target of no rotation, so the tilt eases back to zero local angles.
  Quat tilt = quatFromEuler({y * tiltAngle, 0, x * tiltAngle});
  transform().setLocalRotation(glm::slerp(transform().localRotation(), tilt, std::clamp(dt * SmoothRotation, 0.0f, 1.0f)));
}

// --- light maps ---

void LightMapData::GetInfo() {
  m_RendererInfo.renderer = gameObject().getComponent<Renderer>();
  // Without a renderer the index and scale/offset keep their earlier values.
  if (Renderer* r = m_RendererInfo.renderer.get()) {
    m_RendererInfo.lightmapIndex = r->lightmapIndex;
    m_RendererInfo.lightmapOffsetScale = r->lightmapScaleOffset;
  }
}

void registerLightMapDataLoader() {
  AssetLibrary::registerLoader<LightMapDataContainerObject>([](const std::filesystem::path& file) {
    // YAML marks count lines from zero, hence the + 1 in the reported position.
    auto fail = [&](const std::string& what, const YAML::Mark& mark) {
      throw AssetError(file.generic_string() + ":" + std::to_string(mark.line + 1) + ": " + what);
    };
    YAML::Node root;
    // Read and parse failures both leave as AssetError, the same type the field checks below
    // throw.
    try {
      root = loadYamlText(readContentFile(file, file_kinds::kLightMapData));
    } catch (const ContentFileError& e) {
      throw AssetError(e.what());
    } catch (const YAML::Exception& e) {
      throw AssetError(file.generic_string() + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg);
    }
    // Plain decimals only: a nan or inf offset would reach the renderer's light-map lookups.
    auto number = [&](const YAML::Node& n, const std::string& key) {
      // A list or map takes the same error path as unreadable text, so the message can name what
      // was found.
      const ParsedNumber parsed = n.IsScalar() ? parseFloatDecimal(n.Scalar()) : ParsedNumber{0, NumberProblem::NotANumber};
      if (!parsed) fail("field " + key + ": " + numberProblemText(parsed, n.IsScalar() ? n.Scalar() : "a list or map"), n.Mark());
      return static_cast<float>(parsed.value);
    };
    auto data = std::make_shared<LightMapDataContainerObject>();
    if (!root.IsMap()) fail("expected lightmapIndexes and lightmapOffsetScales", root.Mark());
    for (const auto& entry : root) {
      if (!entry.first.IsScalar()) fail("expected lightmapIndexes and lightmapOffsetScales", entry.first.Mark());
      const std::string key = entry.first.Scalar();
      const YAML::Node& list = entry.second;
      if (!list.IsSequence()) fail("field " + key + ": expected a list", list.Mark());
      if (key == "lightmapIndexes") {
        for (const auto& n : list) {
          auto index = n.IsScalar() ? parseWholeNumber(n.Scalar(), -1, 65535) : std::nullopt;
          if (!index) fail("field " + key + ": expected a whole number from -1 to 65535, got " +
                               (n.IsScalar() ? "\"" + printable(n.Scalar()) + "\"" : std::string("a list or map")), n.Mark());
          data->lightmapIndexes.push_back(static_cast<int>(*index));
        }
      } else if (key == "lightmapOffsetScales") {
        for (const auto& n : list) {
          // The size is checked before the four elements are read by index.
          if (!n.IsSequence() || n.size() != 4) fail("field " + key + ": expected lists of 4 numbers", n.Mark());
          data->lightmapOffsetScales.push_back({number(n[0], key), number(n[1], key), number(n[2], key), number(n[3], key)});
        }
      } else {
        // Unknown keys are refused, so a misspelt one is reported instead of leaving its list
        // empty.
        fail("unknown field " + printable(key), entry.first.Mark());
      }
    }
    return data;
  });
}

void LightmappingManager::awake() {
  for (size_t i = 0; i < sceneRenderers.size(); ++i) {
    Renderer* renderer = sceneRenderers[i].get();
    // A skipped renderer still uses up its index, so those after it keep matching their own
    // records. The container needs an entry in both lists at each index that holds a renderer.
    if (!renderer) continue;
    renderer->lightmapIndex = lighmapDataContainer->lightmapIndexes[i];
    renderer->lightmapScaleOffset = lighmapDataContainer->lightmapOffsetScales[i];
  }
  // With no textures listed, the scene's current light-map set and mode stay as they are.
  if (lightMapTexturesFar.empty()) return;
  std::vector<LightmapData> maps;
  for (const auto& texture : lightMapTexturesFar) maps.push_back({texture, {}});
  RenderModule* render = engine().module<RenderModule>();
  render->setLightmapsMode(LightmapsMode::NonDirectional);
  render->setLightmaps(std::move(maps));
}

}  // namespace somnia
