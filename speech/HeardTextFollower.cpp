#include "speech/HeardTextFollower.h"

#include "platform/WavPlayer.h"
#include "speech/SynthesisView.h"

HeardTextFollower::HeardTextFollower(WavPlayer& player, SynthesisView& view) : player_(player), view_(view)
{
    timer_.setInterval(kInterval);
    QObject::connect(&timer_, &QTimer::timeout, [this] { update(); });
}

void HeardTextFollower::follow(TextTrail trail)
{
    trail_ = trail.text() == view_.synthesisText() ? std::move(trail) : TextTrail();
    timer_.start();
    update();
}

void HeardTextFollower::forget()
{
    trail_ = TextTrail();
    update();
}

void HeardTextFollower::update()
{
    const std::optional<WavPlayer::Progress> progress = player_.wavProgress();
    if (!progress) {
        // Ended or stopped: nothing to mark and nothing to hold until the next run.
        timer_.stop();
        trail_ = TextTrail();
        show({}, std::nullopt);
        return;
    }
    show(trail_.heardAt(progress->played), progress->paused);
}

void HeardTextFollower::show(const HeardText& heard, std::optional<bool> held)
{
    // The view hears only of changes: a still place costs it nothing.
    if (!(heard == shown_)) {
        shown_ = heard;
        view_.showHeardText(heard);
    }
    if (held != shownHeld_) {
        shownHeld_ = held;
        view_.showPlaybackHeld(held);
    }
}
