#pragma once
// Deferred assets on the web: files the page left out of its first download (the music), fetched from beside the
// page one at a time when the game first wants one, and never before the first frame is drawn.
namespace eng {

class WebAssetFetch {
public:
    // Reads the package's list of deferred files ("Deferred.txt" in the data folder) and hands Assets the fetcher.
    static void Install();
    // The first frame is on screen: requests made so far may go out.
    static void FirstFrameDrawn();
};

}  // namespace eng
