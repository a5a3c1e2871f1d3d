package com.brivano.engine;

import com.brivano.wardlark.test.HostLog;

/** An older analytics class that has the tracker but no sendScreen. */
public final class EngineAnalytics {
    private EngineAnalytics() {}

    public static void setTrackerWithTrackingId(String trackingId) {
        HostLog.record("EngineAnalytics.setTrackerWithTrackingId " + trackingId);
    }
}
