// A JACK client for the smoke test: plays noise bursts into a plug-in host's inputs, records
// what comes back, and says whether audio passed (finite, not silent, not the input itself).
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>

namespace
{
jack_port_t* outs[2];
jack_port_t* ins[2];
// Advanced by process on JACK's thread and polled by main; it also carries the burst phase from
// one block to the next.
std::atomic<long> frames { 0 };
std::atomic<bool> nonFinite { false };
// Plain doubles that process adds to; main reads them after the client is deactivated, when no
// callback can still be running.
double energyIn = 0, energyOut = 0, difference = 0;
// The fixed seed gives the same noise sequence on every run.
std::minstd_rand random (1);

int process (jack_nframes_t n, void*)
{
    // Port buffers are valid for one cycle only, so they are fetched anew in each callback.
    float* send[2] { static_cast<float*> (jack_port_get_buffer (outs[0], n)), static_cast<float*> (jack_port_get_buffer (outs[1], n)) };
    const float* back[2] { static_cast<const float*> (jack_port_get_buffer (ins[0], n)), static_cast<const float*> (jack_port_get_buffer (ins[1], n)) };
    const long start = frames.load();

    for (jack_nframes_t i = 0; i < n; ++i)
    {
        // A 60 ms burst every quarter second.
        const long t = start + (long) i;
        // The figures are frames and match the times at 48 kHz: 12000 is 250 ms and 2880 is 60 ms.
        // The level starts at 0.5 and decays with a 600-frame constant, to about 0.5 * exp (-4.8)
        // = 0.004 at the burst's end.
        const float env = (t % 12000) < 2880 ? 0.5f * std::exp (-(float) (t % 12000) / 600.0f) : 0.0f;
        const float x = env * ((float) random() / (float) random.max() * 2.0f - 1.0f);
        for (int c = 0; c < 2; ++c)
        {
            send[c][i] = x;
            const float y = back[c][i];
            if (! std::isfinite (y))
                nonFinite = true;
            energyIn += (double) x * x;
            energyOut += (double) y * y;
            difference += (double) (y - x) * (y - x);
        }
    }

    frames += n;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: jack-smoke-client JACK-CLIENT-OF-THE-PLUGIN SECONDS\n");
        return 2;
    }
    const std::string target = argv[1];
    const double seconds = std::atof (argv[2]);

    jack_client_t* client = jack_client_open ("tessock-smoke-client", JackNoStartServer, nullptr);
    if (client == nullptr)
    {
        std::fprintf (stderr, "jack-smoke-client: no JACK server\n");
        return 1;
    }

    for (int c = 0; c < 2; ++c)
    {
        outs[c] = jack_port_register (client, ("out_" + std::to_string (c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        ins[c] = jack_port_register (client, ("in_" + std::to_string (c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    jack_set_process_callback (client, process, nullptr);
    // Ports can be connected only on an active client, so process may already run, and count
    // frames, before the links below exist.
    if (jack_activate (client) != 0)
        return 1;

    for (int c = 0; c < 2; ++c)
    {
        const auto n = std::to_string (c + 1);
        if (jack_connect (client, ("tessock-smoke-client:out_" + n).c_str(), (target + ":audio_in_" + n).c_str()) != 0
            || jack_connect (client, (target + ":audio_out_" + n).c_str(), ("tessock-smoke-client:in_" + n).c_str()) != 0)
        {
            std::fprintf (stderr, "jack-smoke-client: cannot connect to %s\n", target.c_str());
            jack_client_close (client);
            return 1;
        }
    }

    const long wanted = (long) (seconds * jack_get_sample_rate (client));
    // The limit ends the wait when the server delivers frames slowly or not at all: 3 seconds of
    // audio may take up to 17.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds * 4 + 5);
    while (frames < wanted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    jack_deactivate (client);
    jack_client_close (client);

    const long done = frames.load();
    std::printf ("frames %ld energy_in %.3f energy_out %.3f difference %.3f\n", done, energyIn, energyOut, difference);
    // An infinite sample would satisfy both energy tests, hence the separate flag. The output
    // needs more than a tenth of the input's energy, roughly -10 dB.
    const bool passed = done >= wanted && ! nonFinite && energyOut > 0.1 * energyIn && difference > 0.0;
    return passed ? 0 : 1;
}
