#pragma once

#include "files_run.h"
#include "parameter_window.h"

#include "core_batch.h"

namespace siftlab {

/// What the three batch windows (flour, grain, groats) share: the files chosen in the open dialog
/// before the window is shown, no preview (OK copies the edits and runs the whole list, then the
/// window closes), and the run: the results table emptied and titled, every particle of every file
/// in one table numbered across the files, the file counter in panel 2, Esc empties the table; a
/// run that measured nothing leaves the reset table. A file that cannot be read ends the run with
/// its message; the rows before it stay. The image windows and the source picture play no part.
class BatchWindow : public ParamsWindow<sift::BatchParams> {
    Q_OBJECT
public:
    ~BatchWindow() override;

    /// The open dialog; false when it was cancelled (the window is then not shown).
    bool chooseFiles() { return m_files.choose(); }
    FileChoice& files() { return m_files; }

protected:
    template <std::size_t N>
    BatchWindow(ToolHost& main, const Texts& texts, sift::BatchKind kind,
        const std::array<sift::ParamField<sift::BatchParams>, N>& fields, const QList<FieldLook>& looks,
        const QString& filter, const QString& defaultExt, int filterIndex, QWidget* parent)
        : ParamsWindow(main, texts, fields, looks, Controls::Triples, parent)
        , m_kind(kind)
        , m_files(this, filter, defaultExt, filterIndex)
    {
    }

    void completeParams(sift::BatchParams& params) const override;
    void run(const sift::BatchParams& params) override;
    void whenClosed() override;
    /// After a run: what a window adds about the files (the grain and groats windows: the automatic
    /// levels).
    virtual void showLevels(const std::vector<std::string>& paths, const sift::BatchResult& result);

private:
    sift::BatchKind m_kind;
    FileChoice m_files;
};

/// Joins two field tables into one (the triples and then the check boxes' pairs).
template <typename Params, std::size_t N, std::size_t M>
constexpr std::array<sift::ParamField<Params>, N + M> joinFields(
    const std::array<sift::ParamField<Params>, N>& a, const std::array<sift::ParamField<Params>, M>& b)
{
    std::array<sift::ParamField<Params>, N + M> out {};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = a[i];
    for (std::size_t i = 0; i < M; ++i)
        out[N + i] = b[i];
    return out;
}

} // namespace siftlab
