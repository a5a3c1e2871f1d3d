package com.brivano.engine;

import com.brivano.wardlark.test.HostLog;

/** The engine's activity: the full-screen ad. */
public final class EngineActivity {
    private EngineActivity() {}

    public static void showInterstitialAd() {
        HostLog.record("EngineActivity.showInterstitialAd");
    }
}
