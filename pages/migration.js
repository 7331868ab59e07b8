// migration.js — reprend ce que les pages gardaient sous l'ancien nom : la date de la dernière
// sauvegarde et la base des pièces jointes. Chargé sans defer après donnees.js et taille.js.
// Publie : window.ordalisOuvrirPJ() → promesse de la base « ordalis-pj » ouverte.
(function (global) {
  'use strict';

  const ANCIENNE_CLE = 'lorvane_derniere_sauvegarde';
  const CLE = 'ordalis_derniere_sauvegarde';
  const ANCIENNE_BASE = 'lorvane-pj';
  const BASE = 'ordalis-pj';
  const PIECES = 'pieces';

  // La clé courante l'emporte ; l'ancienne disparaît dans tous les cas.
  function renommerCle() {
    try {
      const stockage = global.localStorage;
      const ancienne = stockage.getItem(ANCIENNE_CLE);
      if (ancienne === null) return;
      if (stockage.getItem(CLE) === null) stockage.setItem(CLE, ancienne);
      stockage.removeItem(ANCIENNE_CLE);
    } catch (e) { /* stockage indisponible : nouvel essai au prochain chargement */ }
  }

  function ouvrirNouvelle() {
    return new Promise((resoudre, rejeter) => {
      const demande = global.indexedDB.open(BASE, 1);
      demande.onupgradeneeded = () => {
        const db = demande.result;
        if (!db.objectStoreNames.contains(PIECES)) db.createObjectStore(PIECES);
      };
      demande.onsuccess = () => resoudre(demande.result);
      demande.onerror = () => rejeter(demande.error);
    });
  }

  // Copie les pièces de l'ancienne base dans `db` (une pièce déjà là est gardée), puis supprime
  // l'ancienne. Ne rejette jamais : en cas d'échec l'ancienne base reste intacte pour la fois suivante.
  function migrer(db) {
    return new Promise((fini) => {
      let absente = false;
      let demande;
      try {
        demande = global.indexedDB.open(ANCIENNE_BASE, 1);
      } catch (e) {
        fini();
        return;
      }
      demande.onupgradeneeded = () => {
        // Pas d'ancienne base : annuler la mise à niveau n'en laisse aucune derrière soi.
        absente = true;
        demande.transaction.abort();
      };
      demande.onerror = (ev) => {
        if (ev && typeof ev.preventDefault === 'function') ev.preventDefault();
        fini();
      };
      demande.onblocked = () => fini();
      demande.onsuccess = () => {
        const ancienne = demande.result;
        if (absente || !ancienne.objectStoreNames.contains(PIECES)) {
          ancienne.close();
          fini();
          return;
        }
        lirePieces(ancienne).then((paires) => {
          if (paires === null) {
            ancienne.close();
            fini();
            return;
          }
          copier(db, paires).then((reussi) => {
            ancienne.close();
            if (reussi) {
              try { global.indexedDB.deleteDatabase(ANCIENNE_BASE); } catch (e) { /* réessayé plus tard */ }
            }
            fini();
          });
        });
      };
    });
  }

  // Toutes les paires [clé, valeur] de l'ancienne base, ou null si la lecture échoue.
  function lirePieces(ancienne) {
    return new Promise((resoudre) => {
      const paires = [];
      let curseur;
      try {
        curseur = ancienne.transaction(PIECES, 'readonly').objectStore(PIECES).openCursor();
      } catch (e) {
        resoudre(null);
        return;
      }
      curseur.onsuccess = () => {
        const c = curseur.result;
        if (!c) {
          resoudre(paires);
          return;
        }
        paires.push([c.key, c.value]);
        c.continue();
      };
      curseur.onerror = (ev) => {
        if (ev && typeof ev.preventDefault === 'function') ev.preventDefault();
        resoudre(null);
      };
    });
  }

  // Une seule transaction d'ajouts ; un identifiant déjà présent garde sa pièce. Vrai si elle aboutit.
  function copier(db, paires) {
    return new Promise((resoudre) => {
      let transaction;
      try {
        transaction = db.transaction(PIECES, 'readwrite');
        const magasin = transaction.objectStore(PIECES);
        for (const [cle, valeur] of paires) {
          const ajout = magasin.add(valeur, cle);
          ajout.onerror = (ev) => {
            if (ajout.error && ajout.error.name === 'ConstraintError') {
              ev.preventDefault();
              ev.stopPropagation();
            }
          };
        }
      } catch (e) {
        if (transaction) { try { transaction.abort(); } catch (e2) { /* déjà finie */ } }
        resoudre(false);
        return;
      }
      transaction.oncomplete = () => resoudre(true);
      transaction.onabort = () => resoudre(false);
      transaction.onerror = () => { /* suivi de onabort */ };
    });
  }

  let dbp = null;

  global.ordalisOuvrirPJ = function () {
    if (dbp) return dbp;
    const promesse = new Promise((resoudre, rejeter) => {
      if (!global.indexedDB) {
        rejeter(new Error('IndexedDB indisponible'));
        return;
      }
      ouvrirNouvelle().then((db) => migrer(db).then(() => resoudre(db)), rejeter);
    });
    dbp = promesse;
    promesse.catch(() => { if (dbp === promesse) dbp = null; });
    return promesse;
  };

  renommerCle();
})(typeof window !== 'undefined' ? window : globalThis);
