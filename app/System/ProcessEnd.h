#pragma once

namespace vorlane {

// Ends the process with status once everything of ours is gone (the
// QApplication included), without the exit handlers of the libraries.
//
// Qt 6.4 drops its PulseAudio connection in such a handler without holding
// the lock of the connection's own thread. That thread is then often still
// answering the sound server about the output stream closed a moment before
// (its drain and removal, the sink's change of state), and the two together
// abort the process inside libpulse — at the end of a run that went well.
// The server notices the closed socket by itself; no handler of a library we
// use keeps anything that must outlive the process.
[[noreturn]] void endProcess(int status);

} // namespace vorlane
