package com.brivano.engine;

import com.brivano.wardlark.test.HostLog;

/** The engine's analytics class: the tracker and the screen names. */
public final class EngineAnalytics {
    private EngineAnalytics() {}

    public static void setTrackerWithTrackingId(String trackingId) {
        HostLog.record("EngineAnalytics.setTrackerWithTrackingId " + trackingId);
    }

    public static void sendScreen(String screenName) {
        HostLog.record("EngineAnalytics.sendScreen " + screenName);
    }
}
