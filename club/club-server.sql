-- The kestrova club archive: the passes that many stations received, in one PostgreSQL
-- database. The club's keeper runs this file once (kestrova-cli archive init-server CLUB);
-- running it again changes nothing.
--
-- Stations log in as roles of their own, named after their call signs and members of
-- kestrova_station: they add passes and receptions, read everything, and remove only
-- their own receptions. Members of kestrova_keeper may remove passes too.

-- Running it again is no news.
SET client_min_messages = warning;

CREATE SCHEMA IF NOT EXISTS kestrova;

-- Roles belong to the whole server, where another database may have made them already,
-- even at this moment.
DO $$
BEGIN
    CREATE ROLE kestrova_station NOLOGIN;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL;
END
$$;
DO $$
BEGIN
    CREATE ROLE kestrova_keeper NOLOGIN;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL;
END
$$;

CREATE TABLE IF NOT EXISTS kestrova.club_schema (
    version integer NOT NULL
);
INSERT INTO kestrova.club_schema (version)
    SELECT 3 WHERE NOT EXISTS (SELECT FROM kestrova.club_schema);
-- 2: contents known by their hash.
-- 3: the club's number and its changes, by which a station knows its listing is current.
UPDATE kestrova.club_schema SET version = 3 WHERE version < 3;

-- One transmission of the satellite, however many stations received it.
CREATE TABLE IF NOT EXISTS kestrova.pass (
    id bigserial PRIMARY KEY
);

-- Two passes that a later reception showed to be one: group 0 of joined is group
-- shift of into_pass. Rows are only ever added, so no station can undo another's work.
CREATE TABLE IF NOT EXISTS kestrova.pass_join (
    joined bigint PRIMARY KEY REFERENCES kestrova.pass (id) ON DELETE CASCADE,
    into_pass bigint NOT NULL REFERENCES kestrova.pass (id) ON DELETE CASCADE,
    shift integer NOT NULL,
    CHECK (joined <> into_pass)
);
CREATE INDEX IF NOT EXISTS pass_join_into ON kestrova.pass_join (into_pass);

-- What one station received of a pass: the complete groups of one data file (up to 20),
-- 60 bytes each with the even frame first, lying from group first_group of the pass on.
CREATE TABLE IF NOT EXISTS kestrova.reception (
    id bigserial PRIMARY KEY,
    pass_id bigint NOT NULL REFERENCES kestrova.pass (id) ON DELETE CASCADE,
    first_group integer NOT NULL,
    station text NOT NULL DEFAULT current_user,
    received bigint NOT NULL,
    file_name text NOT NULL,
    groups bytea NOT NULL CHECK (length(groups) BETWEEN 60 AND 1200 AND length(groups) % 60 = 0)
);
CREATE INDEX IF NOT EXISTS reception_of_pass ON kestrova.reception (pass_id);

-- A station sends each content once. The club knows a content by its SHA-256, which keeps
-- the index a thirtieth of the contents' size; a club set up before knew the contents
-- themselves, and gets the hash here.
ALTER TABLE kestrova.reception
    ADD COLUMN IF NOT EXISTS content_hash bytea GENERATED ALWAYS AS (sha256(groups)) STORED;
ALTER TABLE kestrova.reception DROP CONSTRAINT IF EXISTS reception_station_groups_key;
CREATE UNIQUE INDEX IF NOT EXISTS reception_once_a_station
    ON kestrova.reception (station, content_hash);

-- Every group of every reception, to find the passes a new reception shares groups with.
-- Only the club writes it, as each reception comes.
CREATE TABLE IF NOT EXISTS kestrova.reception_group (
    group_bytes bytea NOT NULL,
    reception_id bigint NOT NULL REFERENCES kestrova.reception (id) ON DELETE CASCADE,
    PRIMARY KEY (group_bytes, reception_id)
);
CREATE INDEX IF NOT EXISTS reception_group_of_reception
    ON kestrova.reception_group (reception_id);

-- Once a statement, for all the receptions it added: a push adds a hundred at once.
CREATE OR REPLACE FUNCTION kestrova.index_reception_groups() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    INSERT INTO kestrova.reception_group (group_bytes, reception_id)
        SELECT DISTINCT substring(n.groups FROM s * 60 + 1 FOR 60), n.id
        FROM added n, generate_series(0, length(n.groups) / 60 - 1) AS s;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION kestrova.index_reception_groups() FROM PUBLIC;
DROP TRIGGER IF EXISTS index_groups ON kestrova.reception;
CREATE TRIGGER index_groups AFTER INSERT ON kestrova.reception
    REFERENCING NEW TABLE AS added
    FOR EACH STATEMENT EXECUTE FUNCTION kestrova.index_reception_groups();

-- The club's own number, made once, by which a station keeps what it read of each club
-- apart.
CREATE TABLE IF NOT EXISTS kestrova.club (
    id uuid NOT NULL DEFAULT gen_random_uuid()
);
CREATE UNIQUE INDEX IF NOT EXISTS club_once ON kestrova.club ((true));
INSERT INTO kestrova.club (id)
    SELECT gen_random_uuid() WHERE NOT EXISTS (SELECT FROM kestrova.club);

-- Every transaction that changed the passes, their joins or the receptions, by its
-- transaction id, written by the club's triggers in that transaction. A station that listed
-- the club in a snapshot learns whether anything changed since from the rows that snapshot
-- does not see, also those of transactions still running when it was taken. Rows are only
-- ever added (no row the writers share, so pushes at the same time never wait on it).
CREATE TABLE IF NOT EXISTS kestrova.club_change (
    xact xid8 NOT NULL
);
CREATE INDEX IF NOT EXISTS club_change_by_xact ON kestrova.club_change (xact);

CREATE OR REPLACE FUNCTION kestrova.note_change() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    -- A statement that changed no row (taking back what is gone already) changed nothing.
    IF TG_OP = 'TRUNCATE' THEN
        INSERT INTO kestrova.club_change (xact) VALUES (pg_current_xact_id());
    ELSIF EXISTS (SELECT FROM changed) THEN
        INSERT INTO kestrova.club_change (xact) VALUES (pg_current_xact_id());
    END IF;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION kestrova.note_change() FROM PUBLIC;
DO $$
DECLARE
    listed text;
BEGIN
    FOREACH listed IN ARRAY ARRAY['pass', 'pass_join', 'reception'] LOOP
        EXECUTE format('DROP TRIGGER IF EXISTS note_insert ON kestrova.%I', listed);
        EXECUTE format('CREATE TRIGGER note_insert AFTER INSERT ON kestrova.%I '
                       'REFERENCING NEW TABLE AS changed FOR EACH STATEMENT '
                       'EXECUTE FUNCTION kestrova.note_change()', listed);
        EXECUTE format('DROP TRIGGER IF EXISTS note_update ON kestrova.%I', listed);
        EXECUTE format('CREATE TRIGGER note_update AFTER UPDATE ON kestrova.%I '
                       'REFERENCING NEW TABLE AS changed FOR EACH STATEMENT '
                       'EXECUTE FUNCTION kestrova.note_change()', listed);
        EXECUTE format('DROP TRIGGER IF EXISTS note_delete ON kestrova.%I', listed);
        EXECUTE format('CREATE TRIGGER note_delete AFTER DELETE ON kestrova.%I '
                       'REFERENCING OLD TABLE AS changed FOR EACH STATEMENT '
                       'EXECUTE FUNCTION kestrova.note_change()', listed);
        EXECUTE format('DROP TRIGGER IF EXISTS note_truncate ON kestrova.%I', listed);
        EXECUTE format('CREATE TRIGGER note_truncate AFTER TRUNCATE ON kestrova.%I '
                       'FOR EACH STATEMENT EXECUTE FUNCTION kestrova.note_change()', listed);
    END LOOP;
END
$$;

-- A station writes receptions under its own login only, and removes only those.
ALTER TABLE kestrova.reception ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS everyone_reads ON kestrova.reception;
CREATE POLICY everyone_reads ON kestrova.reception FOR SELECT USING (true);
DROP POLICY IF EXISTS station_adds_its_own ON kestrova.reception;
CREATE POLICY station_adds_its_own ON kestrova.reception FOR INSERT
    WITH CHECK (station = current_user);
DROP POLICY IF EXISTS station_removes_its_own ON kestrova.reception;
CREATE POLICY station_removes_its_own ON kestrova.reception FOR DELETE
    USING (station = current_user);

REVOKE ALL ON ALL TABLES IN SCHEMA kestrova FROM PUBLIC;
GRANT USAGE ON SCHEMA kestrova TO kestrova_station, kestrova_keeper;
GRANT SELECT ON ALL TABLES IN SCHEMA kestrova TO kestrova_station, kestrova_keeper;
GRANT INSERT ON kestrova.pass, kestrova.pass_join, kestrova.reception TO kestrova_station;
GRANT USAGE ON SEQUENCE kestrova.pass_id_seq, kestrova.reception_id_seq TO kestrova_station;
GRANT DELETE ON kestrova.reception TO kestrova_station;
GRANT DELETE ON kestrova.pass TO kestrova_keeper;
