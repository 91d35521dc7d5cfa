#pragma once
// Every key the game keeps in the settings store. Absent keys read as 0.
namespace somnia::keys {

inline constexpr const char* tutorial = "tutorial";          // int: 1 once the tutorial was completed
inline constexpr const char* gameplaypref = "gameplaypref";  // int: 1 or 2, the gameplay mode
inline constexpr const char* filterHorror = "filterHorror";  // int: 1 horror filter on
inline constexpr const char* filterComics = "filterComics";  // int: 1 comics filter on
inline constexpr const char* EndGame = "EndGame";            // int: 1 once the game was finished
inline constexpr const char* totaltime = "totaltime";        // float seconds: play time of the current run
// float seconds: accumulated play time of chapters 1 to 5 (index 0 is chapter 1)
inline constexpr const char* totaltimeChap[5] = {"totaltimeChap1", "totaltimeChap2", "totaltimeChap3",
                                                 "totaltimeChap4", "totaltimeChap5"};

}  // namespace somnia::keys
