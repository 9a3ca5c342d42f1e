#pragma once
// Where the settings screen sends the two volumes (0..1); the game's AudioManager implements it.
namespace game {

class IVolumeSink {
 public:
  virtual ~IVolumeSink() = default;
  virtual void SetMusicVolume(float v) = 0;
  virtual void SetSFXVolume(float v) = 0;
};

}  // namespace game
