#pragma once
// Deferred assets on the web: files the page left out of its first download (the music, pictures, voices and
// effects), fetched from beside the page, a few at once in the order asked, and never before the first frame is
// drawn.
namespace eng {

class WebAssetFetch {
public:
    // Reads the package's list of deferred files ("Deferred.txt" in the data folder) and hands Assets the fetcher.
    static void Install();
    // The first frame is on screen: requests made so far may go out.
    static void FirstFrameDrawn();
};

}  // namespace eng
