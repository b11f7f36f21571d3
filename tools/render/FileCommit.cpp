/*
 * Builds an output file under a temporary name and swaps it in once its contents are complete.
 * writeWholeFile runs the whole sequence: open, let the callback fill the stream, then commit.
 * Each step that fails ends it early with a message naming the target, and open runs checkTarget
 * before it creates anything.
 */
#include "tools/render/FileCommit.h"

namespace tavrin
{

PendingFile::PendingFile (const juce::File& file)
    : target (file),
      temporary (file, juce::TemporaryFile::useHiddenFile)
{
}

juce::Result checkTarget (const juce::File& target)
{
    const auto name = target.getFullPathName();

    if (target.isDirectory())
        return juce::Result::fail ("cannot write " + name + ": it is a folder");

    // The nearest part of the path that exists tells why there is no folder to write in.
    for (auto folder = target.getParentDirectory(); ! folder.isDirectory(); folder = folder.getParentDirectory())
    {
        // For a/b.txt/c/out.wav, where b.txt is a file, the climb passes the missing c and names
        // b.txt as the obstacle.
        if (folder.exists())
            return juce::Result::fail ("cannot write " + name + ": " + folder.getFullPathName() + " is a file, not a folder");

        // A root is its own parent, so without this a missing drive would loop forever.
        if (folder.getParentDirectory() == folder)
            break;
    }

    if (! target.getParentDirectory().isDirectory())
        return juce::Result::fail ("cannot write " + name + ": folder " + target.getParentDirectory().getFullPathName()
                                   + " does not exist");

    return juce::Result::ok();
}

juce::Result PendingFile::open()
{
    const auto name = target.getFullPathName();

    if (const auto usable = checkTarget (target); usable.failed())
        return usable;

    stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (! stream->openedOk())
    {
        // The message is copied out before the stream that holds it is destroyed.
        const auto reason = stream->getStatus().getErrorMessage();
        stream.reset();
        return juce::Result::fail ("cannot write " + name + ": " + reason);
    }

    return juce::Result::ok();
}

juce::Result PendingFile::commit()
{
    // Null after takeStream; the new owner must then have closed the stream before commit is
    // called.
    if (stream != nullptr)
    {
        // Flushing first lets an error in the last buffered bytes show up in the status. The
        // stream is closed before the move because Windows may refuse to move an open file.
        stream->flush();
        const auto status = stream->getStatus();
        stream.reset();

        if (status.failed())
            return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " + status.getErrorMessage());
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move the finished file into place at " + target.getFullPathName());

    return juce::Result::ok();
}

juce::Result writeWholeFile (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    PendingFile file (target);

    if (const auto opened = file.open(); opened.failed())
        return opened;

    // Leaving without a commit destroys the stream before the temporary file, as members go in
    // reverse order, so the file is closed when it is deleted.
    if (! write (*file.getStream()))
        return juce::Result::fail ("cannot write " + target.getFullPathName());

    return file.commit();
}

} // namespace tavrin
