// The sound output's thread. This machine's Wine has no sound device, so the frames the thread
// plays are checked through a recording sink that stands in for the device.
#include "player/audio_output.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

// Keeps what it is given, and tells a waiting test once it holds enough frames.
class RecordingSink final : public AudioSink {
 public:
  struct Record {
    std::mutex mutex;
    std::condition_variable grown;
    std::vector<int16_t> samples;
    bool destroyed = false;
  };
  explicit RecordingSink(std::shared_ptr<Record> record) : record_(std::move(record)) {}
  ~RecordingSink() override {
    std::lock_guard lock(record_->mutex);
    record_->destroyed = true;
  }
  void Play(std::span<const int16_t> block) override {
    {
      std::lock_guard lock(record_->mutex);
      record_->samples.insert(record_->samples.end(), block.begin(), block.end());
    }
    record_->grown.notify_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  std::shared_ptr<Record> record_;
};

std::shared_ptr<const sound::PcmSound> Ramp(size_t frames) {
  auto sound = std::make_shared<sound::PcmSound>();
  sound->rate = sound::Mixer::kRate;
  for (size_t i = 0; i < frames; ++i) sound->samples.push_back(static_cast<int16_t>(i));
  return sound;
}

TEST(AudioOutputTest, ThreadPlaysTheMixedSoundAndStopsAtDestruction) {
  auto mixer = std::make_shared<sound::Mixer>();
  auto record = std::make_shared<RecordingSink::Record>();
  mixer->Start(1, Ramp(3000), {});
  {
    AudioOutput output(mixer, std::make_unique<RecordingSink>(record));
    std::unique_lock lock(record->mutex);
    ASSERT_TRUE(record->grown.wait_for(lock, std::chrono::seconds(5), [&] {
      return record->samples.size() >= 2 * 4 * AudioOutput::kBlockFrames;
    }));
  }
  std::lock_guard lock(record->mutex);
  EXPECT_TRUE(record->destroyed);
  for (size_t i = 0; i < 3000; ++i) {
    ASSERT_EQ(record->samples[2 * i], static_cast<int16_t>(i)) << i;
    ASSERT_EQ(record->samples[2 * i + 1], static_cast<int16_t>(i)) << i;
  }
  EXPECT_EQ(record->samples[2 * 3000], 0) << "silence after the sound";
  EXPECT_EQ(record->samples.size() % (2 * AudioOutput::kBlockFrames), 0u);
}

TEST(AudioOutputTest, WithoutADeviceSoundsStillEndInTime) {
  auto mixer = std::make_shared<sound::Mixer>();
  sound::VoiceId voice = mixer->Start(1, Ramp(4410), {});  // a tenth of a second
  AudioOutput output(mixer, SilentSink());
  std::vector<sound::VoiceId> finished;
  for (int i = 0; i < 500 && finished.empty(); ++i) {
    finished = mixer->TakeFinished();
    Sleep(10);
  }
  EXPECT_EQ(finished, std::vector<sound::VoiceId>{voice});
}

TEST(AudioOutputTest, WaveOutOpensOnlyWhereTheSystemHasADevice) {
  std::unique_ptr<AudioSink> device = OpenWaveOut();
  EXPECT_EQ(device != nullptr, waveOutGetNumDevs() > 0);
}

}  // namespace
}  // namespace vantrel
