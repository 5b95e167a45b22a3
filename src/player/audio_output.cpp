/*
 * A background thread owned by AudioOutput mixes fixed-size blocks and hands each one to a sink,
 * which sets the pace. The wave-out sink waits for a free device buffer, and the silent sink
 * sleeps for each block's duration. The thread runs from construction until the destructor sets
 * stopping_ and joins it, so the sink is used only from that thread.
 */
#include "player/audio_output.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

namespace vantrel {
namespace {

constexpr int kChannels = 2;

// Four blocks queued: about 90 ms between the mixer and the loudspeaker.
class WaveOutSink final : public AudioSink {
 public:
  static constexpr size_t kBlocks = 4;
  static constexpr DWORD kWaitMilliseconds = 250;

  // Each block's buffer is sized once to a full block of interleaved stereo samples, and its
  // header points at that buffer. Headers are prepared on first use.
  explicit WaveOutSink(HWAVEOUT device, HANDLE done) : device_(device), done_(done) {
    for (Block& block : blocks_) {
      block.samples.resize(AudioOutput::kBlockFrames * kChannels);
      block.header.lpData = reinterpret_cast<LPSTR>(block.samples.data());
      block.header.dwBufferLength = static_cast<DWORD>(block.samples.size() * sizeof(int16_t));
    }
  }

  ~WaveOutSink() override {
    // Reset hands every queued block back marked done, so the headers can be unprepared before the
    // device closes.
    waveOutReset(device_);
    for (Block& block : blocks_)
      if (block.header.dwFlags & WHDR_PREPARED)
        waveOutUnprepareHeader(device_, &block.header, sizeof(WAVEHDR));
    waveOutClose(device_);
    CloseHandle(done_);
  }

  void Play(std::span<const int16_t> samples) override {
    Block* free = FreeBlock();
    // A device that stopped taking blocks for a quarter of a second: this block is dropped.
    for (int tries = 0; !free && tries < 2; ++tries) {
      // The event resets itself, so each wait consumes one completion signal. A block finished
      // before the wait still shows as free through WHDR_DONE.
      WaitForSingleObject(done_, kWaitMilliseconds);
      free = FreeBlock();
    }
    if (!free) return;
    size_t count = std::min(samples.size(), free->samples.size());
    std::copy_n(samples.begin(), count, free->samples.begin());
    // A shorter span plays only its own samples; the length is set again on every write.
    free->header.dwBufferLength = static_cast<DWORD>(count * sizeof(int16_t));
    // A header, once prepared, stays prepared for reuse.
    if (!(free->header.dwFlags & WHDR_PREPARED) &&
        waveOutPrepareHeader(device_, &free->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
      return;
    waveOutWrite(device_, &free->header, sizeof(WAVEHDR));
  }

 private:
  struct Block {
    std::vector<int16_t> samples;
    WAVEHDR header{};
  };

  // Never written yet, or played to its end.
  Block* FreeBlock() {
    for (Block& block : blocks_)
      if (!(block.header.dwFlags & WHDR_PREPARED) || (block.header.dwFlags & WHDR_DONE))
        return &block;
    return nullptr;
  }

  HWAVEOUT device_;
  HANDLE done_;  // signalled by the device each time it finishes a block
  std::array<Block, kBlocks> blocks_;
};

class PacedSilence final : public AudioSink {
 public:
  void Play(std::span<const int16_t> samples) override {
    auto frames = static_cast<int64_t>(samples.size() / kChannels);
    // Frames are turned into microseconds at the mixer rate: at a rate of 44100, 4410 frames
    // advance the target by 100000 µs.
    next_ += std::chrono::microseconds(frames * 1000000 / sound::Mixer::kRate);
    auto now = std::chrono::steady_clock::now();
    // After a stall the pace starts again from now rather than catching up.
    if (next_ < now) next_ = now;
    std::this_thread::sleep_until(next_);
  }

 private:
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

}  // namespace

std::unique_ptr<AudioSink> OpenWaveOut() {
  if (waveOutGetNumDevs() == 0) return nullptr;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = kChannels;
  format.nSamplesPerSec = sound::Mixer::kRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(kChannels * sizeof(int16_t));
  // nBlockAlign is 4 bytes per stereo frame, so bytes per second is four times the rate.
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  // An auto-reset event that the device signals as each block completes (CALLBACK_EVENT). The sink
  // takes ownership and closes it.
  HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!done) return nullptr;
  HWAVEOUT device = nullptr;
  if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0,
                  CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    CloseHandle(done);
    return nullptr;
  }
  return std::make_unique<WaveOutSink>(device, done);
}

std::unique_ptr<AudioSink> SilentSink() {
  return std::make_unique<PacedSilence>();
}

AudioOutput::AudioOutput(std::shared_ptr<sound::Mixer> mixer, std::unique_ptr<AudioSink> sink)
    : mixer_(std::move(mixer)), sink_(std::move(sink)), thread_([this] { Run(); }) {}

AudioOutput::~AudioOutput() {
  stopping_ = true;
  thread_.join();
}

void AudioOutput::Run() {
  std::vector<int16_t> block(kBlockFrames * kChannels);
  while (!stopping_) {
    mixer_->Mix(block);
    sink_->Play(block);
  }
}

}  // namespace vantrel
