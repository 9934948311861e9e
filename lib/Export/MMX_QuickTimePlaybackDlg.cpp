/*
 * Hands one movie's local path to the desktop to open, the list form checking its index first. The
 * result tells whether the request was taken, not whether the movie played.
 */
#include "MMX_QuickTimePlaybackDlg.h"

#include <QDesktopServices>
#include <QUrl>

bool MMX_QuickTimePlaybackDlg::DoPlayBackList(const std::vector<PL_FileSpec>& movies, int& index, bool loop,
    bool autoPlay, const UT_String* title, QWidget* parent)
{
    if (index < 0 || static_cast<size_t>(index) >= movies.size())
        return false;
    return DoPlayBack(movies[static_cast<size_t>(index)], loop, autoPlay, title, parent);
}

bool MMX_QuickTimePlaybackDlg::DoPlayBack(const PL_FileSpec& movie, bool, bool, const UT_String*, QWidget*)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(movie.GetUTF8Path())));
}
