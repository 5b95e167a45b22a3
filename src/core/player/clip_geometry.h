#pragma once
#include "core/player/clip.h"
#include "core/swf/geometry.h"

namespace vantrel::player {

// _xscale, _yscale (percent) and _rotation (degrees) as the player keeps them for a clip.
double ClipXScale(ClipState& state);
double ClipYScale(ClipState& state);
double ClipRotation(ClipState& state);
void SetClipXScale(ClipState& state, double percent);
void SetClipYScale(ClipState& state, double percent);
void SetClipRotation(ClipState& state, double degrees);  // any angle; read back in -180..180
// The timeline's matrix, replacing whatever scale and rotation were kept.
void PlaceClipMatrix(ClipState& state, const Matrix& matrix);

// Bounds in the clip's own space: its character's, or those of its children under their
// matrices. Twips.
Rect ClipBounds(const Movie& movie, const Object* clip);
// From the clip's space to the root's parent space (the stage).
Matrix ClipToStage(const Object* clip);

// _width and _height: the bounds under the clip's own matrix, in pixels; 0 when empty.
double ClipWidth(const Movie& movie, const Object* clip);
double ClipHeight(const Movie& movie, const Object* clip);
// Scales the clip to the size. A clip with nothing to scale in that direction stays as it is.
void SetClipWidth(const Movie& movie, Object* clip, double pixels);
void SetClipHeight(const Movie& movie, Object* clip, double pixels);

}  // namespace vantrel::player
