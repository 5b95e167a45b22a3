/*
 * Turns a JPEG file into a one-frame SWF movie beside it. JpgToSwf reads the file and decodes it
 * only to learn its size. It then hands the original JPEG bytes to the host's shared SWF writer,
 * which builds the movie between BeginMovie and EndMovie and writes it into the target file
 * through WriteToFile.
 */
#include "media/swf_commands.h"

#include <windows.h>

#include <span>
#include <string>

#include "core/bridge/call.h"
#include "core/failure.h"
#include "core/files/file_extension.h"
#include "core/image/jpeg_codec.h"
#include "platform/files.h"
#include "swfsdk/swf_movie_writer.h"

namespace vantrel {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint16_t kPictureDepth = 1;
constexpr uint8_t kFrameRate = 10;

struct FileSink {
  HANDLE handle;
  const std::string* path;
};

// Callback the writer calls with each chunk; an empty chunk is skipped, and a failed or short
// write throws a Failure naming the target path.
void WriteToFile(void* context, std::span<const uint8_t> bytes) {
  const auto* sink = static_cast<FileSink*>(context);
  DWORD written = 0;
  if (!bytes.empty() && (!WriteFile(sink->handle, bytes.data(), static_cast<DWORD>(bytes.size()),
                                    &written, nullptr) ||
                         written != bytes.size())) {
    throw Failure("Cannot write file " + *sink->path);
  }
}

void JpgToSwf(Call& call) {
  const std::string source = call.ResolveArg(1);
  std::string jpeg = ReadFileText(source);
  // Only the width and height of the decoded picture are used; the movie embeds the undecoded
  // bytes.
  const image::Raster picture =
      image::ReadJpeg({reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()});
  const std::string target = SwfPathOfJpeg(source);

  swf::SwfMovieWriter& writer = FamilyOf<swf::SwfMovieWriter>(call);
  writer.BeginMovie();
  writer.AddBackgroundColor(kWhite);
  // The bytes are moved into the shape only after decoding, because ReadJpeg read from the same
  // string.
  const uint16_t id = writer.AddJpegShape(std::move(jpeg), 0, 0, picture.width, picture.height);
  writer.PlaceCharacter(id, std::nullopt, kPictureDepth);
  writer.AddShowFrames(1);
  ReplaceFileContent(target, [&](void* handle) {
    FileSink sink{handle, &target};
    writer.WriteMovie(WriteToFile, &sink, picture.width, picture.height, kFrameRate);
  });
  writer.EndMovie();
}

constexpr CommandEntry kCommands[] = {
    {"jpgtoswf", "1 JPEG file (resolved)", "",
     "Writes a one-frame movie of the picture's size showing it on white, beside it with the "
     "first .jpg of the path (any case) changed to .swf, or .swf added.",
     JpgToSwf},
};

}  // namespace

void RegisterSwfWriterCommands(CommandTable& table) {
  table.AddFamily("SWF writer", kCommands);
}

}  // namespace vantrel
