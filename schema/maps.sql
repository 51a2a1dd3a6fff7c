-- Correspondence maps: a map's code, name and type ("S" simple, "E" scale,
-- "P" custom). Its size, variant and colour correspondences are MAPTAL,
-- MAPVAR and MAPCOL.

CREATE TABLE MAPA (
  MapaCod INTEGER NOT NULL,
  MapaDes CHAR(30),
  MapaTipo CHAR(1),
  PRIMARY KEY (MapaCod)
);

-- Classes, filled by another program of the suite: a class may name a map.
-- Only read, to refuse deleting a map a class still names.
CREATE TABLE CLASES (
  CarpClase SMALLINT NOT NULL,
  MapaCod INTEGER,
  PRIMARY KEY (CarpClase)
);
