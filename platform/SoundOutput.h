#pragma once

// Whether a sound played now can be heard at all: the system has an output device to play it on.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Answered at once, without asking the sound server: false once the look taken at start or the
    // latest sound played found no output device (or none that would open), true until then.
    virtual bool available() const = 0;
};
