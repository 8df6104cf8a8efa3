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
#pragma once

#include "platform/Engine.h"

#include <atomic>
#include <cstdint>
#include <map>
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
    void Close();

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

    void OpenDevice();                         // on its thread; m_openFailure says why not
    void TakeDevice();
    Mix_Chunk* Decode(const std::vector<std::uint8_t>& bytes, const char* path);  // null: logged
    int ChannelOf(HChannel channel) const;     // -1 when stale or unknown
    int FreeStreamChannel() const;

    static constexpr int kChannels = 32;
    static constexpr int kStreamChannels = 4;  // channels 0..3; effects use the rest
    EngineLog* m_pLog = nullptr;
    EDevice m_device = EDevice::kNone;
    bool m_bQuiet = false;                     // stderr silenced while SDL searches (a window's)
    std::thread m_opener;
    std::atomic<bool> m_bOpenerDone{false};
    bool m_bOpenerSucceeded = false;           // written by the thread before it is done
    std::string m_openFailure;                 // the same
    bool m_bToldEarlyPlay = false;
    std::map<std::uint32_t, Pending> m_pending;
    std::map<std::uint32_t, Mix_Chunk*> m_effects;   // a null chunk: loaded while muted
    std::map<std::uint32_t, Mix_Chunk*> m_streams;
    std::vector<HChannel> m_owner = std::vector<HChannel>(kChannels, 0);  // the play on each channel
};
