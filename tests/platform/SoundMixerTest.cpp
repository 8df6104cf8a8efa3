// Sound through the headless engine (SDL's dummy audio device plays in real time, unheard), and a
// window's mixer searching for a real device in a child process of its own.
#include "platform/EngineLog.h"
#include "platform/SoundMixer.h"
#include "support/BoundedRun.h"
#include "support/GameProcess.h"
#include "support/HeadlessEngine.h"
#include "support/SilentSoundServer.h"
#include "support/TempPath.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A mono 16-bit WAV of `seconds` of a quiet square wave.
std::string WavBytes(double seconds)
{
    const std::uint32_t rate = 22050;
    const std::uint32_t samples = static_cast<std::uint32_t>(rate * seconds);
    std::string out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](std::uint16_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    };
    out += "RIFF";
    u32(36 + samples * 2);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>((i / 50) % 2 ? 1000 : -1000));
    return out;
}

class Sound : public HeadlessEngineTest {
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        WriteDataFile("snd/click.wav", WavBytes(3.0));
        WriteDataFile("music/theme.wav", WavBytes(3.0));
        WriteDataFile("music/wind.wav", WavBytes(3.0));
    }
};

TEST_F(Sound, StaleChannelHandleNeverReachesTheSoundOnTheReusedChannel)
{
    const HEffect effect = m_pEngine->EffectLoad("SND\\Click.WAV");
    ASSERT_NE(effect, 0u);
    const HChannel first = m_pEngine->EffectPlay(effect, 100, 0, 1.0f, false);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(m_pEngine->ChannelIsPlaying(first));
    m_pEngine->ChannelStop(first);
    EXPECT_FALSE(m_pEngine->ChannelIsPlaying(first));

    const HChannel second = m_pEngine->EffectPlay(effect, 50, -100, 1.0f, true);  // takes the freed channel
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    m_pEngine->ChannelStop(first);
    m_pEngine->ChannelPause(first);
    m_pEngine->ChannelSetVolume(first, 0);
    EXPECT_FALSE(m_pEngine->ChannelIsPlaying(first));
    EXPECT_TRUE(m_pEngine->ChannelIsPlaying(second));
    EXPECT_FALSE(m_pEngine->ChannelIsPlaying(0));
}

TEST_F(Sound, MusicAndAmbienceLoopTogetherAndPauseAndResume)
{
    const HStream music = m_pEngine->StreamLoad("music/theme.wav");
    const HStream wind = m_pEngine->StreamLoad("MUSIC/WIND.wav");
    ASSERT_NE(music, 0u);
    ASSERT_NE(wind, 0u);
    const HChannel a = m_pEngine->StreamPlay(music, true, 80);
    const HChannel b = m_pEngine->StreamPlay(wind, true, 40);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_TRUE(m_pEngine->ChannelIsPlaying(a));
    EXPECT_TRUE(m_pEngine->ChannelIsPlaying(b));
    m_pEngine->ChannelPause(a);
    EXPECT_FALSE(m_pEngine->ChannelIsPlaying(a));
    EXPECT_TRUE(m_pEngine->ChannelIsPlaying(b));
    m_pEngine->ChannelResume(a);
    EXPECT_TRUE(m_pEngine->ChannelIsPlaying(a));
    m_pEngine->ChannelPauseAll();
    EXPECT_FALSE(m_pEngine->ChannelIsPlaying(a));
    EXPECT_FALSE(m_pEngine->ChannelIsPlaying(b));
    m_pEngine->ChannelResumeAll();
    EXPECT_TRUE(m_pEngine->ChannelIsPlaying(a));
    EXPECT_TRUE(m_pEngine->ChannelIsPlaying(b));
    m_pEngine->StreamFree(wind);
    EXPECT_FALSE(m_pEngine->ChannelIsPlaying(b));
    EXPECT_TRUE(m_pEngine->ChannelIsPlaying(a));
}

TEST_F(Sound, EffectsCannotCrowdOutStreams)
{
    const HEffect effect = m_pEngine->EffectLoad("snd/click.wav");
    int played = 0;
    while (played < 100 && m_pEngine->EffectPlay(effect) != 0)
        ++played;
    EXPECT_LT(played, 100);  // the mixer's channels run out...
    const HStream music = m_pEngine->StreamLoad("music/theme.wav");
    EXPECT_NE(m_pEngine->StreamPlay(music, true), 0u);  // ...but not those kept for streams
}

TEST_F(Sound, MissingOrUndecodableSoundsFailWithOneLogLine)
{
    WriteDataFile("snd/bad.ogg", "OggS but not really");
    EXPECT_EQ(m_pEngine->EffectLoad("snd/none.ogg"), 0u);
    EXPECT_TRUE(LogHasLine("[E] Engine: can't open sound file snd/none.ogg"));
    EXPECT_EQ(m_pEngine->StreamLoad("snd/bad.ogg"), 0u);
    ASSERT_FALSE(LogLines().empty());
    EXPECT_EQ(LogLines().back().rfind("[E] Engine: can't decode sound file snd/bad.ogg", 0), 0u);
    EXPECT_EQ(m_pEngine->EffectPlay(12345), 0u);
}

}  // namespace

namespace {

class MutedSound : public HeadlessEngineTest {
protected:
    void AdjustOptions(EngineOptions& options) override { options.noAudio = true; }
};

TEST_F(MutedSound, WithoutAnAudioDeviceLoadsSucceedAndPlaysGiveNoChannel)
{
    WriteDataFile("snd/click.wav", WavBytes(0.1));
    EXPECT_TRUE(LogHasLine("[W] Engine: no audio device (turned off), sound is off"));
    const HEffect effect = m_pEngine->EffectLoad("snd/click.wav");
    const HStream stream = m_pEngine->StreamLoad("snd/click.wav");
    EXPECT_NE(effect, 0u);  // the game logs no missing sounds when it merely cannot hear them
    EXPECT_NE(stream, 0u);
    EXPECT_EQ(m_pEngine->EffectPlay(effect), 0u);
    EXPECT_EQ(m_pEngine->StreamPlay(stream, true), 0u);
    m_pEngine->ChannelPauseAll();
    m_pEngine->ChannelResumeAll();
    EXPECT_FALSE(m_pEngine->ChannelIsPlaying(1));
    EXPECT_EQ(m_pEngine->EffectLoad("snd/none.wav"), 0u);  // a missing file is still missing
    m_pEngine->EffectFree(effect);
    m_pEngine->StreamFree(stream);
}

// A window's mixer opens its device once the first picture is shown: what was loaded before plays
// then, unless freed meanwhile; a play asked for before gives no channel, said once.
TEST_F(MutedSound, AMixerWhoseDeviceOpensLaterPlaysWhatWasLoadedBefore)
{
    WriteDataFile("snd/click.wav", WavBytes(0.5));
    EngineLog log;
    SoundMixer mixer;
    mixer.PrepareOpen(true, false, log);  // SDL's dummy device, as this engine has none
    const std::uint32_t click = mixer.Load("snd/click.wav", false), freed = mixer.Load("snd/click.wav", true);
    mixer.Free(freed, true);
    EXPECT_EQ(mixer.Play(click, false, 100, 0, false) + mixer.Play(click, false, 100, 0, true), 0u);
    const std::string early = "[I] Engine: sound asked for before the audio device was open is not played";
    EXPECT_EQ(std::count(LogLines().begin(), LogLines().end(), early), 1);
    mixer.StartOpening();
    ASSERT_TRUE(mixer.FinishOpening(true) && mixer.IsOpen());
    EXPECT_TRUE(mixer.IsPlaying(mixer.Play(click, false, 100, 0, false)));
    EXPECT_EQ(mixer.Play(freed, true, 100, 0, false), 0u);
}

// A window's mixer (no dummy device), each in a child process of its own: its search for a device
// (here: no sound card, or whatever this machine has) leaves stderr to the program: the sound
// libraries' complaints (ALSA's eight lines where no card answers) do not reach it, and every line
// the program writes there meanwhile does, in its order.
TEST(WindowMixer, TheSearchForADeviceLeavesStderrToTheProgram)
{
    const std::string errors = UniqueTempPath("search.err");
    const RunCost cost = RunBounded([&] {
        const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file < 0 || ::dup2(file, STDERR_FILENO) < 0)
            return 10;
        EngineLog log;
        SoundMixer mixer;
        mixer.PrepareOpen(false, false, log);
        mixer.StartOpening();
        int written = 0;
        do {  // the program's own lines, while the search runs
            std::fprintf(stderr, "line %d\n", written++);
            ::usleep(200);
        } while (!mixer.FinishOpening(false));
        std::fprintf(stderr, "line %d\n", written++);
        mixer.Close();
        std::fprintf(stderr, "written %d\n", written);
        return SoundMixer::SearchLeftRunning() ? 11 : 0;
    });
    ASSERT_TRUE(cost.exited);
    EXPECT_EQ(cost.status, 0);
    const std::string text = ReadText(errors);
    const std::size_t last = text.rfind("written ");
    ASSERT_NE(last, std::string::npos) << text;
    const int count = std::atoi(text.c_str() + last + 8);
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(text, lines + "written " + std::to_string(count) + "\n");
    EXPECT_GE(count, 2);
}

// A sound server that takes the connection and never answers holds the search in its connect
// (some 25 s): closing the mixer does not wait for it, and says so to whoever ends the program.
TEST(WindowMixer, ASearchThatDoesNotComeBackIsNotWaitedFor)
{
    const std::string socket = UniqueTempPath("pulse.sock");
    const RunCost cost = RunBounded([&] {
        CSilentSoundServer server;
        if (!server.Listen(socket))
            return 10;
        ::setenv("PULSE_SERVER", server.PulseServer().c_str(), 1);
        EngineLog log;
        SoundMixer mixer;
        mixer.PrepareOpen(false, false, log);
        mixer.StartOpening();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!server.Connected()) {
            if (mixer.FinishOpening(false) || std::chrono::steady_clock::now() > until)
                return 20;  // the search ended without the server: no PulseAudio client here
            ::usleep(1000);
        }
        const double before = ThreadSeconds();
        const auto start = std::chrono::steady_clock::now();
        mixer.Close();
        const auto took = std::chrono::steady_clock::now() - start;
        if (!SoundMixer::SearchLeftRunning())
            return 11;
        // Nothing is waited for: a moment of processor time, and far less than a second on the
        // clock even on a busy machine.
        if (ThreadSeconds() - before > 0.1 || took > ClockAllowance(std::chrono::milliseconds(1000)))
            return 12;
        return 0;
    });
    ASSERT_TRUE(cost.exited);
    if (cost.status == 20)
        GTEST_SKIP() << "the search for a device did not try the PulseAudio server";
    EXPECT_EQ(cost.status, 0) << "10: no socket, 11: waited for, 12: took long";
}

}  // namespace
