// SoundMixer.h: sound effects, streams and channels over SDL_mixer.
//
// Streams are decoded whole when loaded and play on channels kept for them, so music and
// ambience loop at the same time and effects never take their channels. A channel handle names
// one play: once its mixer channel is reused, the old handle matches nothing and does nothing.
// Without an audio device every call still succeeds where it can (loads give handles) and
// plays give no channel: the game runs muted.
//
// Where no sound card answers, SDL's search for a device (PulseAudio, then every ALSA card) takes
// up to 0.3 s. A window's mixer opens it on a thread of its own once the first picture is shown:
// sounds loaded meanwhile are decoded when the device is there, and plays asked for before then
// give no channel (the log says so once). Headless, SDL's dummy device opens at once.
//
// The search leaves stderr to the program: the sound libraries' own complaints where no card or
// server answers (ALSA's, PulseAudio's) go where the libraries let a program send them, nowhere
// (the failure reaches the log in one line), and nothing else of the process is silenced meanwhile. A search that does not come back (a sound server that takes the
// connection and never answers) is not waited for when the mixer closes: the thread is left to
// itself, touches nothing of the mixer's, and the program ends without waiting for it
// (SoundMixer::SearchLeftRunning).
#pragma once

#include "platform/Engine.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class EngineLog;
struct Mix_Chunk;

class SoundMixer {
public:
    ~SoundMixer();
    // Chooses SDL's driver (headless: the dummy one); the device opens on StartOpening's thread.
    void PrepareOpen(bool headless, bool noAudio, EngineLog& log);
    void StartOpening();                       // once; nothing unless prepared
    // Takes the device once its thread is done (with `wait`, when it is); false while it is not.
    bool FinishOpening(bool wait);
    bool IsOpen() const { return m_device == EDevice::kOpen; }
    // Frees every sound and closes the device; a search still running is left, not waited for.
    void Close();
    // A search was left running by a Close in this process: SDL must not be shut down beside it,
    // and the program ends without the destructors that run at exit.
    static bool SearchLeftRunning();

    std::uint32_t Load(const char* path, bool stream);
    void Free(std::uint32_t sound, bool stream);
    HChannel Play(std::uint32_t sound, bool stream, int volume, int pan, bool loop);
    void SetVolume(HChannel channel, int volume);
    void SetPanning(HChannel channel, int pan);
    void Pause(HChannel channel);
    void Resume(HChannel channel);
    void Stop(HChannel channel);
    void PauseAll();
    void ResumeAll();
    bool IsPlaying(HChannel channel);

private:
    enum class EDevice { kNone, kDue, kOpening, kOpen };
    struct Pending {  // loaded before the device was open: decoded once it is
        std::string path;
        std::vector<std::uint8_t> bytes;
        bool stream = false;
    };
    struct Search;  // what the search's thread shares with the mixer, owned by both

    static void OpenDevice(const std::shared_ptr<Search>& search);  // on its thread
    void TakeDevice();
    Mix_Chunk* Decode(const std::vector<std::uint8_t>& bytes, const char* path);  // null: logged
    int ChannelOf(HChannel channel) const;     // -1 when stale or unknown
    int FreeStreamChannel() const;

    static constexpr int kChannels = 32;
    static constexpr int kStreamChannels = 4;  // channels 0..3; effects use the rest
    EngineLog* m_pLog = nullptr;
    EDevice m_device = EDevice::kNone;
    std::thread m_opener;
    std::shared_ptr<Search> m_pSearch;         // while kOpening
    bool m_bWindow = false;                    // a window's device, whose opening the log tells
    bool m_bToldEarlyPlay = false;
    std::map<std::uint32_t, Pending> m_pending;
    std::map<std::uint32_t, Mix_Chunk*> m_effects;   // a null chunk: loaded while muted
    std::map<std::uint32_t, Mix_Chunk*> m_streams;
    std::vector<HChannel> m_owner = std::vector<HChannel>(kChannels, 0);  // the play on each channel
};
