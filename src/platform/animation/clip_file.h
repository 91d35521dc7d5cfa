#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/animation/clip.h"
#include "platform/animation/load_result.h"
#include "platform/animation/warnings.h"

namespace somnia {

// Reads a clip written in the clip file format (see docs/engine/animation.md). `fileName` is used
// in error messages and, when the clip has no `name`, gives it one: "door_open.anim.yaml" -> "door_open".
LoadResult<AnimationClip> parseClip(std::string_view text, std::string_view fileName);
LoadResult<AnimationClip> loadClipFile(const std::filesystem::path& file);

// Finds a clip by the reference written in a controller file; null when there is none.
using ClipSource = std::function<std::shared_ptr<const AnimationClip>(std::string_view reference)>;

// Clip files in a folder, the reference being the path below it. Each file is read once; files
// that cannot be read are reported to `warn` and give null.
ClipSource clipFilesIn(std::filesystem::path folder, WarningSink warn = warningsToStandardError());

}  // namespace somnia
