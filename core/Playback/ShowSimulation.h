#pragma once

#include "Playback/CueShow.h"
#include "Playback/ShowTimeline.h"

namespace vorlane {

// The dry run of a compiled show: plays it with a CueEngine of its own on a
// virtual clock, with a simulated sound output and shuffled groups in list
// order, presses GO whenever the show rests, and records what happened. Never
// touches the application's engine, outputs or sound; every run of the same
// show gives the same timeline.
namespace ShowSimulation {

// The most iterations (each one GO or one fired step) a run takes; a show
// that needs more is cut off there with open ends.
inline constexpr int stepLimit = 20000;

// Runs the show to its end: until it rests with no playhead, nothing is left
// to fire, or stepLimit is used up. Main thread only; synchronous.
//
// What it records: the first GO at 0 and each later one when the show rests;
// a bar per start of a cue that has a lane (a sound: the sound lane; a picture:
// its output, else the primary output) from the start, before its wait; loop
// groups as bars for their first pass and a band from the second on. A run
// never reports media ready, so a web page comes up after the engine's load
// limit. Video ends are reported after the video's known duration; a video or
// sound of unknown length never ends by itself and counts as resting, as does
// an endless loop from its second pass.
ShowTimeline run(const CueShow& show);
ShowTimeline run(CueShowPtr show);

} // namespace ShowSimulation
} // namespace vorlane
