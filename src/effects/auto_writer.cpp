/*
 * Types a decoded text into a text mesh, driven by the frame update. At start the text is split
 * into code points and the delay is prepared. Each update first matches the renderer to
 * TextActive, then waits out the start delay, and after that TypeUpdate turns elapsed time into
 * print steps of a character or a word. CurrentIndex is the shared read position, and characters
 * reach the mesh only through printCurrent. When a text that does not loop is done, TypeUpdate can
 * wake the next writer.
 */
#include "effects/auto_writer.h"

#include "platform/render/renderer.h"

namespace somnia {

namespace {

std::u32string decodeUtf8(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte tell how many bytes follow: 110 one, 1110 two, 11110 three. A
    // continuation byte (10) cannot lead and gets -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {  // a stray or cut byte stands for itself
      out.push_back(c);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three followers.
    // C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// Writes one code point as UTF-8 into `buf`; returns the number of bytes.
size_t encodeUtf8(char32_t cp, char* buf) {
  // `buf` needs room for four bytes and gets no terminator, so callers must use the returned
  // length. 0x20AC becomes E2 82 AC.
  if (cp < 0x80) { buf[0] = char(cp); return 1; }
  if (cp < 0x800) { buf[0] = char(0xC0 | (cp >> 6)); buf[1] = char(0x80 | (cp & 0x3F)); return 2; }
  if (cp < 0x10000) {
    buf[0] = char(0xE0 | (cp >> 12)); buf[1] = char(0x80 | ((cp >> 6) & 0x3F)); buf[2] = char(0x80 | (cp & 0x3F));
    return 3;
  }
  buf[0] = char(0xF0 | (cp >> 18)); buf[1] = char(0x80 | ((cp >> 12) & 0x3F));
  buf[2] = char(0x80 | ((cp >> 6) & 0x3F)); buf[3] = char(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace

void AutoWriter::describe(TypeBuilder<AutoWriter>& t) {
  using W = AutoWriter;
  t.field("TextActive", &W::TextActive)
      .field("TextMeshLink", &W::TextMeshLink)
      .field("MyTextFile", &W::MyTextFile)
      .field("TypeSound", &W::TypeSound)
      .field("SpecialTypeSound", &W::SpecialTypeSound)
      .field("StartDelay", &W::StartDelay)
      .field("StartDelayGlobal", &W::StartDelayGlobal)
      .field("TypeInterval", &W::TypeInterval)
      .field("TypeIntervalGLobal", &W::TypeIntervalGLobal)
      .field("LoopTextRead", &W::LoopTextRead)
      .field("LoopClear", &W::LoopClear)
      .field("ClearTextMeshStringAtStart", &W::ClearTextMeshStringAtStart)
      .field("SoundOnEveryChar", &W::SoundOnEveryChar)
      .field("UseSpecialSound", &W::UseSpecialSound)
      .field("NoSound", &W::NoSound)
      .field("SpecialSound", &W::SpecialSound)
      .field("TypeWholeWords", &W::TypeWholeWords)
      .field("NotWordChar", &W::NotWordChar)
      .field("ChainNext", &W::ChainNext)
      .field("NextChain", &W::NextChain)
      .field("ResetChainAtStart", &W::ResetChainAtStart)
      .field("TurnSelfOffIfCallChain", &W::TurnSelfOffIfCallChain)
      .message("CompletePrintOut", &W::CompletePrintOut)
      .message("ResetReadOut", &W::ResetReadOut)
      .message("TurnOffForChain", &W::TurnOffForChain);
}

void AutoWriter::start() {
  IsRunning = !TextActive;  // the first frame applies TextActive to the renderer
  if (MyTextFile) {
    LoadedText = decodeUtf8(MyTextFile->text);
    TextLength = static_cast<int>(LoadedText.size());
  } else {
    PrintError(2);
  }
  if (ClearTextMeshStringAtStart) {
    if (TextMeshLink) TextMeshLink->text.clear();
    else PrintError(3);
  }
  // update() waits for the timer to exceed StartDelay, and 0 > 0 would fail; 1 lets a writer
  // without delay pass at once.
  if (StartDelay <= 0) StartDelayTimer = 1;
  if (ChainNext) {
    if (!NextChain) PrintError(4);
    else NextChain->TurnOffForChain();
  }
}

void AutoWriter::update() {
  // While inactive, neither the start delay nor the interval runs.
  if (!UpdateTextActive()) return;
  if (StartDelayTimer > StartDelay) TypeUpdate();
  else StartDelayTimer = UpdateTimer(StartDelayTimer, StartDelayGlobal);
}

bool AutoWriter::UpdateTextActive() {
  // IsRunning is the state last given to the renderer. It changes only when a renderer took it, so
  // a missing one is tried again next frame.
  if (IsRunning != TextActive && TextMeshLink && TextMeshLink->renderer()) {
    TextMeshLink->renderer()->setEnabled(TextActive);
    IsRunning = TextActive;
  }
  return TextActive;
}

float AutoWriter::UpdateTimer(float Timer, bool IsGlobal) const {
  float dt = engine().time().deltaTime;
  float scale = engine().timeScale();
  // Global timers divide the time scale out again: at scale 0.5 a deltaTime of 0.01 counts as
  // 0.02.
  if (!IsGlobal || scale == 1.0f) return Timer + dt;
  return Timer + dt / scale;
}

void AutoWriter::TypeUpdate() {
  if (LoopTextRead || CurrentIndex < TextLength) {
    IntervalTimer = UpdateTimer(IntervalTimer, TypeIntervalGLobal);
    SoundHasBeenMadeThisFrame = false;
    // One frame may owe several steps: with an interval of 0.2, a timer of 0.5 prints twice and
    // keeps 0.1.
    while (IntervalTimer > TypeInterval) {
      IntervalTimer -= TypeInterval;
      if (TypeWholeWords) PrintOutWord();
      else PrintOutChar();
    }
  } else if (ChainNext && NextChain && !NextChain->TextActive) {
    // The test above keeps a writer that stays on from restarting the next one while that is still
    // active.
    NextChain->TextActive = true;
    NextChain->ResetReadOut();
    TextActive = !TurnSelfOffIfCallChain;
  }
}

void AutoWriter::printCurrent() {
  // The sound must come first: it looks at the character at CurrentIndex, which moves on below.
  // Callers ensure the index is below TextLength.
  PlaySoundEffect();
  char buf[4];
  size_t n = encodeUtf8(LoadedText[static_cast<size_t>(CurrentIndex)], buf);
  TextMeshLink->text.append(buf, n);
  ++CurrentIndex;
}

void AutoWriter::restartLoop() {
  if (LoopClear && TextMeshLink) TextMeshLink->text.clear();
  CurrentIndex = 0;
}

void AutoWriter::PrintOutChar() {
  if (CurrentIndex < TextLength) printCurrent();
  else if (LoopTextRead) restartLoop();
}

void AutoWriter::PrintOutWord() {
  // A character is printed before the separator test, so a separator opens the next step: "ab cd"
  // comes out as "ab", then " cd".
  for (;;) {
    if (CurrentIndex < TextLength) {
      printCurrent();
    } else if (LoopTextRead) {
      restartLoop();
      return;
    }
    if (CurrentIndex >= TextLength || CheckContains(NotWordChar, LoadedText[static_cast<size_t>(CurrentIndex)])) return;
  }
}

void AutoWriter::CompletePrintOut() {
  // Cleared once for the whole burst, so the remaining text makes at most one sound.
  SoundHasBeenMadeThisFrame = false;
  while (CurrentIndex < TextLength) printCurrent();
}

void AutoWriter::ResetReadOut() {
  // The start delay timer is left alone, so a delay already served is not waited for again.
  CurrentIndex = 0;
  if (ResetChainAtStart) TextMeshLink->text.clear();
}

void AutoWriter::TurnOffForChain() {
  TextActive = false;
  if (ClearTextMeshStringAtStart) TextMeshLink->text.clear();
}

void AutoWriter::PlaySoundEffect() {
  if (SoundHasBeenMadeThisFrame) return;
  char32_t ch = LoadedText[static_cast<size_t>(CurrentIndex)];
  const List<Ref<AudioSourceComponent>>* sources = nullptr;
  int error = 0;
  if (UseSpecialSound && CheckContains(SpecialSound, ch)) {
    sources = &SpecialTypeSound;
  } else if (SoundOnEveryChar && !CheckContains(NoSound, ch)) {
    sources = &TypeSound;
    error = 1;
  } else {
    return;
  }
  // Set before the list is checked, so an empty list or missing source also uses up the frame's
  // sound.
  SoundHasBeenMadeThisFrame = true;
  size_t n = sources->size();
  if (n == 0) return;
  // With two or more, the last entry is never chosen.
  size_t index = n == 1 ? 0 : static_cast<size_t>(engine().random().range(0, static_cast<int>(n) - 1));
  AudioSourceComponent* source = (*sources)[index].get();
  if (!source) {
    PrintError(error);
    return;
  }
  source->playOneShot(source->clip);
}

bool AutoWriter::CheckContains(const std::string& IsIn, char32_t LookFor) {
  char buf[4];
  // Comparing whole UTF-8 sequences keeps a match from starting inside another character.
  size_t n = encodeUtf8(LookFor, buf);
  return IsIn.find(std::string_view(buf, n)) != std::string::npos;
}

void AutoWriter::PrintError(int ErrorCode) {
  static const char* const kTexts[] = {" Special Sound Not Found!", " Type Sound Not Found!", " Text File Not Found!",
                                       " Text Mesh Not Found!", " Chain Not Found!"};
  if (ErrorCode < 0 || ErrorCode > 4) return;
  engine().log().info("Auto Writer ERROR CODE: " + std::to_string(ErrorCode) + " " + gameObject().name() + kTexts[ErrorCode],
                      &gameObject());
}

}  // namespace somnia
