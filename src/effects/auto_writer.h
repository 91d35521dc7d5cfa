#pragma once
// The typewriter: types a text resource into a text mesh a character (or a word) at a time, with a typing
// sound, and can loop or hand over to the next writer of a chain.
#include <string>

#include "platform/audio/components/audio_source_component.h"
#include "platform/core/registry.h"
#include "platform/render/text_mesh.h"

namespace somnia {

class AutoWriter : public Component {
 public:
  bool TextActive = true;  // shown and typing
  Ref<TextMesh> TextMeshLink;
  Asset<TextAsset> MyTextFile;
  List<Ref<AudioSourceComponent>> TypeSound;
  List<Ref<AudioSourceComponent>> SpecialTypeSound;
  float StartDelay = 0;
  bool StartDelayGlobal = false;    // the start delay runs on unscaled time
  float TypeInterval = 0.2f;        // seconds per print step
  bool TypeIntervalGLobal = false;  // the interval runs on unscaled time
  bool LoopTextRead = false;
  bool LoopClear = false;
  bool ClearTextMeshStringAtStart = true;
  bool SoundOnEveryChar = false;
  bool UseSpecialSound = false;
  std::string NoSound = "\n ";      // characters without the ordinary sound
  std::string SpecialSound = "\n";  // characters with the special sound
  bool TypeWholeWords = false;
  std::string NotWordChar = "\n ";  // characters that end a word
  bool ChainNext = false;
  Ref<AutoWriter> NextChain;
  bool ResetChainAtStart = true;
  bool TurnSelfOffIfCallChain = true;

  void TypeUpdate();
  void PrintOutChar();
  void PrintOutWord();
  void CompletePrintOut();
  void ResetReadOut();
  void TurnOffForChain();
  void PlaySoundEffect();
  float UpdateTimer(float Timer, bool IsGlobal) const;
  bool UpdateTextActive();
  static bool CheckContains(const std::string& IsIn, char32_t LookFor);
  void PrintError(int ErrorCode);

  int currentIndex() const { return CurrentIndex; }
  int textLength() const { return TextLength; }
  bool finished() const { return !LoopTextRead && CurrentIndex >= TextLength; }

  void start() override;
  void update() override;
  static void describe(TypeBuilder<AutoWriter>& t);

 private:
  void printCurrent();  // sound, then the character at CurrentIndex, then on
  void restartLoop();   // the step after the last character of a looping text

  bool IsRunning = false;
  std::u32string LoadedText;  // by code point, so no letter is split in two
  int TextLength = 0;
  int CurrentIndex = 0;
  float StartDelayTimer = 0;
  float IntervalTimer = 0;
  bool SoundHasBeenMadeThisFrame = false;
};

}  // namespace somnia
