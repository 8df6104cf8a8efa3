// QuietStderr.h: stderr pointed at /dev/null, for the whole process, while the object lives. The
// display libraries under SDL (Wayland's) print their own complaints there when no display
// answers; the failure reaches the log, and a start that ends on it stderr, in one line of ours.
// Only for a moment when no other thread of the program writes there: the start of the video,
// before any thread of the game's. (The sound libraries are kept quiet otherwise: SoundMixer.)
#pragma once

class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();  // stderr as it was
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};
