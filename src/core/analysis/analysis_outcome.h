#pragma once

namespace sift {

/// How a run of an analysis ended.
enum class AnalysisOutcome {
    Done, ///< at least one particle measured (or numbered); the pictures and rows are there
    NothingFound, ///< finished, but no particle was left: "Нет объектов для отображения!"
    Cancelled, ///< stopped at a poll point; nothing of the run is kept
    NoResources, ///< the pictures (or the run's working memory) could not be allocated; ends as cancelled
};

/// Whether a run draws its pictures. Without them the rows, label positions and flags are the same
/// and the pictures are left empty; the command line uses this when no pictures are asked for.
enum class Drawing { Pictures, None };

/// The applied flag after a run: set unless the run was cancelled (no resources counts as cancelled).
constexpr bool appliedAfter(AnalysisOutcome outcome)
{
    return outcome == AnalysisOutcome::Done || outcome == AnalysisOutcome::NothingFound;
}

/// Texts the analyses show in their message boxes.
inline constexpr const char* kNoObjectsMessage = "Нет объектов для отображения!";
inline constexpr const char* kNoResourcesMessage = "Нет ресурсов для создания изображения!";
inline constexpr const char* kNotBinaryMessage = "Изображение не бинарное!";
/// Captions: flour (also of the no-resources message of every variant) and contour extraction.
inline constexpr const char* kFlourCaption = "Ситоскопия муки";
inline constexpr const char* kContourCaption = "Контур";

} // namespace sift
