// What the level controller (GameController) asks of the interface and of the track builder. Both sit
// above it in the game's layers (they read the controller), so the controller reaches them through
// these: UIManager is a LevelScreen, LevelGenerator a TrackBuilder.
#pragma once

namespace fr {

class LevelScreen {
public:
    virtual void UpadteCurrentLevelText(int level) = 0;
    virtual void UpdateTempMoneyUI(double val) = 0;
    virtual void ShowGameOverPanel() = 0;

protected:
    ~LevelScreen() = default;
};

class TrackBuilder {
public:
    virtual void GenerateLevelTracks(int length) = 0;

protected:
    ~TrackBuilder() = default;
};

}  // namespace fr
